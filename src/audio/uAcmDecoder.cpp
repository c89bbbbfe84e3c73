/*
 * Decodes an ACM file held in memory into 16-bit samples. The constructor validates the header, so
 * Decode can size its buffers from it. Decode then loops over blocks: TBlockReader unpacks the
 * coefficients column by column, TAcmSynthesis turns them into samples in the same array, and the
 * last block is cut to the sample count. The bit reader and the synthesis carry their position and
 * state from block to block, so blocks must be handled in file order. Bad data ends in an
 * EAcmError that names the file.
 */
#include "audio/uAcmDecoder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "audio/uAcmBits.h"
#include "audio/uAcmPacking.h"
#include "audio/uAcmSynthesis.h"
#include "audio/uRecordingLimits.h"
#include "base/ByteOrder.h"
#include "base/DelphiFormat.h"
#include "base/Exceptions.h"
#include "base/Streams.h"

namespace quorvane {

namespace {

// The smallest block: power, step, and a 5-bit ZERO mode per column.
int64_t MinBlockBits(int32_t Cols) { return 20 + 5 * int64_t{Cols}; }

// Reads one block's coefficients into a row-major array and checks every
// value against what the game's 16-bit amplitude table can hold.
class TBlockReader {
public:
    TBlockReader(TAcmBitReader& Bits, int32_t Levels, int32_t Rows, const TAcmDecoder& Owner)
        : FBits(Bits), FCols(1 << Levels), FRows(Rows), FOwner(Owner) {}

    // Each column is a 5-bit mode followed at once by its values, so a column that reads too few
    // or too many bits would shift everything after it. FCol is a member so that Put and Fail know
    // the current column.
    void Read(int32_t* Block, int64_t BlockIndex) {
        FBlock = Block;
        FBlockIndex = BlockIndex;
        FPower = static_cast<int32_t>(FBits.Read(4));
        FStep = static_cast<int32_t>(FBits.Read(16));
        for (FCol = 0; FCol < FCols; ++FCol) ReadColumn(static_cast<int32_t>(FBits.Read(5)));
    }

private:
    [[noreturn]] void Fail(const std::string& What) const {
        throw EAcmError(
            Format("Invalid ACM file %s: %s in block %d, column %d", {FOwner.Name(), What, FBlockIndex, FCol}));
    }

    void Put(int32_t Row, int32_t K) {
        // The game fills its table only for -2^P .. 2^P-1; anything else reads stale entries.
        if (K < -(1 << FPower) || K > (1 << FPower) - 1)
            Fail(Format("value %d outside the amplitude table (power %d)", {K, FPower}));
        // Cannot overflow: the power is at most 15 and the step at most 65535, so the extreme
        // product is -32768 * 65535 = -2147450880.
        const int32_t Value = K * FStep;
        // The game keeps table entries in 16 bits; wider values would decode differently elsewhere.
        if (Value < std::numeric_limits<int16_t>::min() || Value > std::numeric_limits<int16_t>::max())
            Fail(Format("amplitude %d (value %d, step %d) outside 16 bits", {Value, K, FStep}));
        // Columns arrive one after another, but the synthesis takes the block row by row, hence
        // the stride of FCols.
        FBlock[static_cast<ptrdiff_t>(Row) * FCols + FCol] = Value;
    }

    // The payload of a non-zero value in the zero-run packings.
    int32_t NonZero(int32_t Family) {
        // Must mirror EmitNonZero in the encoder. Family 3 spends one bit to tell ±1 from the
        // larger values, so it takes two bits for ±1 and three for the others.
        switch (Family) {
            case 1:
                return FBits.Read(1) != 0 ? 1 : -1;
            case 2:
                return acmpacking::Near[FBits.Read(2)];
            case 3:
                if (FBits.Read(1) == 0) return FBits.Read(1) != 0 ? 1 : -1;
                return acmpacking::Far[FBits.Read(2)];
            default:
                return acmpacking::Wide[FBits.Read(3)];
        }
    }

    void ReadColumn(int32_t Mode) {
        const TAcmPacking& P = AcmPacking(Mode);
        switch (P.Kind) {
            case apZero:
                // The zeros must be written out because Decode reuses the array, which still holds
                // the previous block's samples. Put is not needed, as 0 passes its checks at every
                // power and step.
                for (int32_t Row = 0; Row < FRows; ++Row) FBlock[static_cast<ptrdiff_t>(Row) * FCols + FCol] = 0;
                return;
            case apLinear: {
                // Codes are stored with an offset: at width 3 the bias is 4, so codes 0 to 7 stand
                // for -4 to 3.
                const int32_t Bias = 1 << (P.Width - 1);
                for (int32_t Row = 0; Row < FRows; ++Row) Put(Row, static_cast<int32_t>(FBits.Read(P.Width)) - Bias);
                return;
            }
            case apZeroPairs:
                // Row advances inside the branches, since one code may cover two rows. The
                // prefixes are 0 for a pair of zeros, 1 0 for a single zero and 1 1 for a value.
                for (int32_t Row = 0; Row < FRows;) {
                    if (FBits.Read(1) == 0) {  // two zeros, or one at the last row
                        Put(Row++, 0);
                        if (Row < FRows) Put(Row++, 0);
                    } else if (FBits.Read(1) == 0) {
                        Put(Row++, 0);
                    } else {
                        Put(Row++, NonZero(P.Family));
                    }
                }
                return;
            case apZeroSingles:
                for (int32_t Row = 0; Row < FRows; ++Row) Put(Row, FBits.Read(1) == 0 ? 0 : NonZero(P.Family));
                return;
            case apGrouped: {
                // The largest code is Base to the power Digits, less 1. With base 3 and three
                // digits that is 26, though a 5-bit field could hold 31.
                uint32_t MaxCode = 1;
                for (int32_t D = 0; D < P.Digits; ++D) MaxCode *= static_cast<uint32_t>(P.Base);
                --MaxCode;
                for (int32_t Row = 0; Row < FRows; Row += P.Digits) {
                    uint32_t Code = FBits.Read(P.Width);
                    if (Code > MaxCode) Fail(Format("code %u above %u in packing mode %d", {Code, MaxCode, Mode}));
                    // The first row is the least significant digit. With base 3 and peak 1, code 5
                    // has the digits 2, 1, 0 and gives 1, 0, -1. When the rows end inside a group,
                    // the remaining digits are read but dropped.
                    for (int32_t D = 0; D < P.Digits && Row + D < FRows; ++D) {
                        Put(Row + D, static_cast<int32_t>(Code % static_cast<uint32_t>(P.Base)) - P.Peak);
                        Code /= static_cast<uint32_t>(P.Base);
                    }
                }
                return;
            }
            case apIllegal:
                break;
        }
        Fail(Format("illegal packing mode %d", {Mode}));
    }

    // Shared with Decode, which checks after each block how many bits were taken.
    TAcmBitReader& FBits;
    int32_t FCols;
    int32_t FRows;
    const TAcmDecoder& FOwner;
    // Borrowed from the caller and set anew by each Read.
    int32_t* FBlock = nullptr;
    int64_t FBlockIndex = 0;
    int32_t FCol = 0;
    int32_t FPower = 0;
    int32_t FStep = 0;
};

}  // namespace

TAcmDecoder::TAcmDecoder(std::vector<uint8_t> Bytes, std::string Name)
    : FBytes(std::move(Bytes)), FName(std::move(Name)) {
    // Runs last because its messages need FName and its checks need FBytes. As it throws on a bad
    // header, no decoder exists with one.
    ReadHeader();
}

std::vector<uint8_t> ReadAcmFileBytes(const std::string& FileName) {
    if (!FileExists(FileName)) throw EAcmError(Format("File not found: %s", {FileName}));
    try {
        // The size limit goes into the read, and the two failures caught below are turned into
        // EAcmError with the file name. Other exceptions pass through.
        return ReadFileBytes(FileName, MostRecordingFileBytes);
    } catch (const EFTooLargeError& E) {
        throw EAcmError(Format("Invalid ACM file %s: it holds %s bytes, more than any recording of at most %d minutes",
                               {FileName, std::to_string(E.Size()), LongestRecordingMinutes}));
    } catch (const EFReadError&) {
        throw EAcmError(Format("Invalid ACM file %s: cannot read the file", {FileName}));
    }
}

TAcmDecoder TAcmDecoder::FromFile(const std::string& FileName) {
    return TAcmDecoder(ReadAcmFileBytes(FileName), FileName);
}

void TAcmDecoder::Fail(const std::string& Reason) const {
    throw EAcmError(Format("Invalid ACM file %s: %s", {FName, Reason}));
}

void TAcmDecoder::ReadHeader() {
    const uint8_t* B = FBytes.data();
    // Tested before the header length so that even a very short wrapped file gets this more
    // precise message.
    if (FBytes.size() >= 4 && std::memcmp(B, "WAVC", 4) == 0)
        Fail("an ACM inside a WAVC wrapper, which the game does not play");
    if (FBytes.size() < AcmHeaderSize) Fail("shorter than the 14-byte header");
    if (std::memcmp(B, AcmSignature, 4) != 0) Fail("no ACM signature (97 28 03 01)");
    FHeader.SampleCount = GetU32(B + 4, boLittleEndian);
    FHeader.Channels = GetU16(B + 8, boLittleEndian);
    FHeader.SampleRate = GetU16(B + 10, boLittleEndian);
    const uint32_t Packing = GetU16(B + 12, boLittleEndian);
    // The low four bits are the levels and the upper twelve the rows: 0x0107 means 7 levels, or
    // 128 columns, of 16 rows.
    FHeader.Levels = static_cast<int32_t>(Packing & 15);
    FHeader.Rows = static_cast<int32_t>(Packing >> 4);

    if (FHeader.SampleCount == 0) Fail("sample count 0");
    if (FHeader.SampleCount > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
        Fail(Format("sample count %u above 2147483647", {FHeader.SampleCount}));
    // The game plays every ACM at 22050 Hz, whatever its header says.
    if (FHeader.SampleCount > MostAcmSamples)
        Fail(
            Format("sample count %u, %.1f seconds at 22050 Hz; recordings of at most %d minutes (%d seconds) are "
                   "read",
                   {FHeader.SampleCount, FHeader.SampleCount / 22050.0, LongestRecordingMinutes,
                    static_cast<int32_t>(LongestRecordingSeconds)},
                   InvariantFormatSettings()));
    // The game's decoder goes wrong on 1-row chunks (10 levels and more) and on odd row counts.
    if (FHeader.Levels > 9) Fail(Format("%d levels; the game plays 0 to 9", {FHeader.Levels}));
    if (FHeader.Rows == 0 || FHeader.Rows % 2 != 0)
        Fail(Format("%d rows; the game plays an even number from 2 to 4094", {FHeader.Rows}));

    // Refuse a count the data cannot reach before anything is allocated for
    // it: every block takes at least its header and a ZERO mode per column.
    const int64_t BlockSize = int64_t{FHeader.Rows} << FHeader.Levels;
    // Rounded up, as a partly used block is still coded whole. With 16 rows and 7 levels a block
    // is 2048 samples, so 5000 samples need 3 blocks and at least 3 * 660 = 1980 bits. 247 data
    // bytes are enough, 246 are not.
    const int64_t Blocks = (int64_t{FHeader.SampleCount} + BlockSize - 1) / BlockSize;
    const int64_t NeedBits = Blocks * MinBlockBits(1 << FHeader.Levels);
    const int64_t DataBytes = static_cast<int64_t>(FBytes.size() - AcmHeaderSize);
    // The 7 extra bits allow for a missing final partial byte, the same allowance Decode makes.
    if (NeedBits > DataBytes * 8 + 7)
        Fail(Format("sample count %u needs at least %d bytes of data, the file has %d",
                    {FHeader.SampleCount, NeedBits / 8, DataBytes}));
}

std::vector<int16_t> TAcmDecoder::Decode(uint64_t* CodedBits) const {
    const int32_t Levels = FHeader.Levels;
    const int32_t Rows = FHeader.Rows;
    const size_t BlockSize = static_cast<size_t>(Rows) << Levels;
    const size_t Count = FHeader.SampleCount;
    // Interplay's encoder left out the final partial byte; the game reads zeros there.
    const uint64_t AvailableBits = uint64_t{FBytes.size() - AcmHeaderSize} * 8 + 7;

    std::vector<int16_t> Out(Count);
    std::vector<int32_t> Block(BlockSize);
    TAcmBitReader Bits(FBytes.data(), FBytes.size(), AcmHeaderSize);
    TBlockReader Reader(Bits, Levels, Rows, *this);
    // Made once, outside the loop: each block's synthesis continues from the state the previous
    // block left.
    TAcmSynthesis Synthesis(Levels, Rows);
    int64_t BlockIndex = 0;
    for (size_t Done = 0; Done < Count; Done += BlockSize, ++BlockIndex) {
        Reader.Read(Block.data(), BlockIndex);
        // The bit reader supplies zeros past the end instead of failing, and zero bits read as
        // columns of zeros, so without this check a truncated file would decode as if it were
        // complete.
        if (Bits.BitsConsumed() > AvailableBits)
            Fail(Format("the data ends early, in block %d of %d", {BlockIndex, (Count + BlockSize - 1) / BlockSize}));
        Synthesis.Run(Block.data());
        // The last block is read and synthesised whole, but only the samples still missing are
        // kept: 904 of 2048 when the count is 5000.
        const size_t Take = std::min(BlockSize, Count - Done);
        for (size_t I = 0; I < Take; ++I) Out[Done + I] = Synthesis.Sample(Block[I]);
    }
    // May exceed the bits present by up to 7, when the final partial byte was left out.
    if (CodedBits != nullptr) *CodedBits = Bits.BitsConsumed();
    return Out;
}

}  // namespace quorvane
