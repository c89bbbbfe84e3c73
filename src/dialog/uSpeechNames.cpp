/*
 * Turns the audio field of a dialogue line into the speech file name the game will look up, and
 * judges whether that name or a talking head's name can be used. The checks run in order and the
 * first refusal ends them, so each later check can rely on the earlier ones having passed.
 */
#include "dialog/uSpeechNames.h"

#include "base/DelphiFormat.h"
#include "base/Platform.h"
#include "base/StringUtils.h"
#include "model/uGameNames.h"

namespace quorvane {

namespace {

std::string CharName(char C) {
    // Where char is signed, a byte such as 0xE9 would otherwise be formatted below as a negative
    // number.
    const auto B = static_cast<uint8_t>(C);
    if (C == ' ') return "a space";
    if (B < 0x20 || B >= 0x7F) return Format("the byte 0x%.2x", {static_cast<int32_t>(B)});
    return Format("'%s'", {std::string(1, C)});
}

// Shown as the game's bytes would be: plain ASCII stays, the rest as Windows-1252.
std::string Shown(std::string_view Field) { return Windows1252ToUtf8(Field); }

}  // namespace

TSpeechName SpeechNameFor(std::string_view Audio) {
    TSpeechName N;
    N.Base = std::string(Audio.substr(0, Audio.find('.')));
    N.Name = UpperCaseAscii(N.Base);
    const std::string Field = Shown(Audio);
    // The limit is on the whole field, not on Base: "hello.0123456789" has 16 bytes and is refused
    // although its base has only 5.
    if (Audio.size() > SpeechFieldMaxBytes) {
        N.Refusal = Format(
            "audio name \"%s\" has %d bytes: the game copies it into a 16-byte buffer and overflows it (15 at most)",
            {Field, static_cast<int64_t>(Audio.size())});
        return N;
    }
    if (N.Base.empty()) {
        N.Refusal = Format("audio name \"%s\" has no name before its dot", {Field});
        return N;
    }
    for (const char C : N.Base)
        if (DosNameCannotHold(C)) {
            N.Refusal = Format("audio name \"%s\" holds %s, which a DOS file name cannot hold", {Field, CharName(C)});
            return N;
        }
    // Base has 9 to 15 bytes here. Name keeps them all and only the message cuts it, so
    // "greeting1" is reported as GREETING.ACM.
    if (N.Base.size() > SpeechNameMaxChars) {
        N.Refusal = Format(
            "audio name \"%s\" is longer than 8 characters before any dot: the game looks for %s.ACM (shorten it to "
            "8 characters)",
            {Field, N.Name.substr(0, SpeechNameMaxChars)});
        return N;
    }
    // A warning leaves Refusal empty, so the name stays usable; the break keeps it to the first
    // odd character.
    for (const char C : N.Base)
        if (!IsSafeGameNameChar(C)) {
            N.Warnings.push_back(Format(
                "audio name \"%s\" holds %s: letters, digits, _ and - are the safe characters of a speech file name",
                {Field, CharName(C)}));
            break;
        }
    return N;
}

std::string HeadStemProblem(std::string_view Stem) {
    const std::string Shown8 = Shown(Stem);
    if (Stem.empty()) return "the head's name is empty";
    if (Stem.size() > 12) return Format("head \"%s\" is longer than the 12 characters the game keeps", {Shown8});
    for (const char C : Stem)
        if (DosNameCannotHold(C))
            return Format("head \"%s\" holds %s, which the game's speech folder name cannot hold",
                          {Shown8, CharName(C)});
    return std::string();
}

}  // namespace quorvane
