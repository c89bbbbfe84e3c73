#pragma once

// One entry per hostile-input path. Each takes arbitrary bytes and must
// neither crash nor leak nor trip a sanitizer; refusing the input with our
// own exception is fine.

#include <cstddef>
#include <cstdint>

namespace quorvane::fuzz {

void FuzzWavReaderOne(const uint8_t* Data, size_t Size);
void FuzzLipV1One(const uint8_t* Data, size_t Size);
void FuzzLipV2One(const uint8_t* Data, size_t Size);
// A LIP file read into memory: the engine's format detection, validation, reports and comparison.
void FuzzLipDetectOne(const uint8_t* Data, size_t Size);
void FuzzAcmDecoderOne(const uint8_t* Data, size_t Size);
void FuzzMsgFileOne(const uint8_t* Data, size_t Size);
// Game data: archives (index and entries), FRM art drawn as a head, palette, heads.lst.
void FuzzDatArchiveOne(const uint8_t* Data, size_t Size);
void FuzzFrmOne(const uint8_t* Data, size_t Size);
void FuzzPaletteOne(const uint8_t* Data, size_t Size);
void FuzzHeadListOne(const uint8_t* Data, size_t Size);

}  // namespace quorvane::fuzz
