#include "speech-material/uPhonemeClasses.h"

namespace quorvane {

namespace {

bool StartsWith(std::string_view S, std::string_view P) { return S.substr(0, P.size()) == P; }

int VowelCode(std::string_view N, std::string_view Language) {
    // Diphthongs by their start and where they glide.
    if (StartsWith(N, "aI") || StartsWith(N, "aj")) return 14;
    if (StartsWith(N, "aU") || StartsWith(N, "aw")) return 15;
    if (StartsWith(N, "eI") || StartsWith(N, "ej")) return 3;
    if (StartsWith(N, "oU") || StartsWith(N, "@U")) return 8;
    if (StartsWith(N, "OI") || StartsWith(N, "OY") || StartsWith(N, "oj")) return 10;
    if (StartsWith(N, "a#")) return 12;  // English reduced a
    switch (N[0]) {
        case 'i':
            return 1;
        case 'I':
        case '8':  // Russian reduced ы
            return 2;
        case 'e':
            return 3;
        case 'E':
            return 4;
        case '&':
            return 5;
        case 'a':
            return Language == "en" ? 5 : 6;
        case 'A':
        case '0':
            return 6;
        case 'U':
        case 'Y':
            return 7;
        case 'o':
        case '2':
            return 8;
        case 'u':
            return 9;
        case 'O':
        case '9':
        case 'W':
            return 10;
        case 'V':
        case '3':
            return 11;
        case '@':
            return 12;
        case 'y':
            // Polish y and Russian ы are spread; German and French ü are rounded.
            return Language == "pl" || Language == "ru" ? 2 : 9;
        default:
            return -1;
    }
}

}  // namespace

int GamePhonemeCode(std::string_view N, std::string_view Language) {
    if (N.empty()) return -1;
    if (N[0] == '_') return 0;
    if (StartsWith(N, "tS") || StartsWith(N, "tC") || StartsWith(N, "ts;")) return 39;
    if (StartsWith(N, "dZ") || StartsWith(N, "dz;")) return 40;
    if (StartsWith(N, "ts")) return 27;
    if (StartsWith(N, "dz")) return 28;
    switch (N[0]) {
        case 'p':
            return 17;
        case 'b':
        case 'B':  // the Spanish lips-almost-closed b
            return 18;
        case 'm':
            return 32;
        case 'f':
            return 23;
        case 'v':
            return 24;
        case 'T':
            return 25;
        case 'D':
            return 26;
        case 's':
            return 27;
        case 'z':
            return 28;
        case 'S':
            return 29;
        case 'Z':
            return 30;
        case 't':
            return 19;
        case 'd':
            return 20;
        case 'k':
        case 'q':
        case 'c':
            return 21;
        case 'g':
        case 'G':
            return 22;
        case 'h':
        case 'x':
        case 'X':
        case 'C':
        case 'H':
            return 31;
        case 'n':
        case 'J':
            return 33;
        case 'N':
            return 34;
        case 'l':
        case 'L':
            return 35;
        case 'r':
        case 'R':
        case '*':
            return 38;
        case 'w':
            return 36;
        case 'j':
            return 37;
        default:
            return VowelCode(N, Language);
    }
}

}  // namespace quorvane
