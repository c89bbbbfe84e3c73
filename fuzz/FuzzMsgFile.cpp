// A dialogue message file in every code page and gender reading, then the
// plan its entries make (the names the game would look up).
#include <string_view>

#include "FuzzCommon.h"
#include "FuzzTargets.h"
#include "dialog/uDialogPlan.h"
#include "dialog/uMsgFile.h"
#include "dialog/uSpeechNames.h"

namespace quorvane::fuzz {

void FuzzMsgFileOne(const uint8_t* Data, size_t Size) {
    const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
    // The first byte chooses how the rest is read.
    const uint8_t Choice = Size > 0 ? Data[0] : 0;
    TMsgReadOptions Options;
    Options.CodePage = static_cast<TCodePage>(Choice % 4);
    Options.DetectUtf8 = (Choice & 4) != 0;
    Options.Gender = static_cast<TGenderSide>((Choice >> 3) % 3);
    TMsgFile Msg;
    Msg.LoadFromBytes(Bytes.substr(Size > 0 ? 1 : 0), Options);
    for (const TMsgProblem& P : Msg.Problems()) (void)FormatMsgProblem("f.msg", P);
    for (const TMsgEntry& E : Msg.Entries()) (void)SpeechNameFor(E.Audio);
    Tolerate([&] { (void)PlanDialog(Msg, {}, "out"); });
}

}  // namespace quorvane::fuzz
