/*
 * Byte-wise helpers that trim, change ASCII case, and split or join lines; bytes from 0x80 up are
 * neither blanks, ASCII letters nor line breaks to them, so UTF-8 sequences stay whole.
 */
#include "base/StringUtils.h"

namespace quorvane {

namespace {
// The cast matters where char is signed: a byte such as 0xC3 would otherwise be negative, count as
// blank and be trimmed away.
bool IsBlank(char C) { return static_cast<unsigned char>(C) <= ' '; }
}  // namespace

std::string Trim(std::string_view Text) {
    size_t B = 0, E = Text.size();
    while (B < E && IsBlank(Text[B])) ++B;
    while (E > B && IsBlank(Text[E - 1])) --E;
    return std::string(Text.substr(B, E - B));
}

std::string TrimRight(std::string_view Text) {
    size_t E = Text.size();
    while (E > 0 && IsBlank(Text[E - 1])) --E;
    return std::string(Text.substr(0, E));
}

std::string LowerCaseAscii(std::string_view Text) {
    std::string Out(Text);
    for (char& C : Out)
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C + ('a' - 'A'));
    return Out;
}

std::string UpperCaseAscii(std::string_view Text) {
    std::string Out(Text);
    for (char& C : Out)
        if (C >= 'a' && C <= 'z') C = static_cast<char>(C - ('a' - 'A'));
    return Out;
}

std::string JoinLines(const std::vector<std::string>& Lines) {
    size_t Size = 0;
    // The 2 stands for the CR LF added below, so the appends fit the reserved space.
    for (const auto& L : Lines) Size += L.size() + 2;
    std::string Out;
    Out.reserve(Size);
    for (const auto& L : Lines) {
        Out += L;
        Out += "\r\n";
    }
    return Out;
}

std::vector<std::string> SplitLines(std::string_view Text) {
    std::vector<std::string> Lines;
    size_t Start = 0, I = 0;
    while (I < Text.size()) {
        const char C = Text[I];
        if (C == '\r' || C == '\n') {
            Lines.emplace_back(Text.substr(Start, I - Start));
            // CR LF counts as one break: "a\r\nb" gives two lines, while "a\n\nb" gives three with
            // an empty one between.
            I += (C == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') ? 2 : 1;
            Start = I;
        } else {
            ++I;
        }
    }
    if (Start < Text.size()) Lines.emplace_back(Text.substr(Start));
    return Lines;
}

}  // namespace quorvane
