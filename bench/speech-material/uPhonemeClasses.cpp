/*
 * Sorts espeak-ng phoneme names into the game's codes by their first letters. GamePhonemeCode
 * deals with pauses, affricates and single consonants, and hands what is left to VowelCode, which
 * looks at diphthongs before single vowels. Matching only the start of a name lets length and
 * softness marks drop out: "i:" is treated as "i" and "t;" as "t".
 */
#include "speech-material/uPhonemeClasses.h"

#include "model/uPhonemeTable.h"

namespace quorvane {

namespace {

// substr stops at the end of S, so a name shorter than the prefix compares unequal and nothing is
// read past its end.
bool StartsWith(std::string_view S, std::string_view P) { return S.substr(0, P.size()) == P; }

// N must not be empty, since N[0] is read; GamePhonemeCode has returned by then for an empty name.
// The two-letter tests have to come before the switch: English "aU" would otherwise end at case
// 'a' and give 5 in place of 15.
int VowelCode(std::string_view N, std::string_view Language) {
    // Diphthongs by their start and where they glide.
    if (StartsWith(N, "aI") || StartsWith(N, "aj")) return CodeOfSound("AY");
    if (StartsWith(N, "aU") || StartsWith(N, "aw")) return CodeOfSound("AW");
    if (StartsWith(N, "eI") || StartsWith(N, "ej")) return CodeOfSound("EY");
    if (StartsWith(N, "oU") || StartsWith(N, "@U")) return CodeOfSound("OW");
    // Without this test "oj" would fall to case 'o' and take the code of OW.
    if (StartsWith(N, "OI") || StartsWith(N, "OY") || StartsWith(N, "oj")) return CodeOfSound("AO");
    if (StartsWith(N, "a#")) return CodeOfSound("AX");  // English reduced a
    switch (N[0]) {
        case 'i':
            return CodeOfSound("IY");
        case 'I':
        case '8':  // Russian reduced ы
            return CodeOfSound("IH");
        case 'e':
            return CodeOfSound("EY");
        case 'E':
            return CodeOfSound("EH");
        case '&':
            return CodeOfSound("AE");
        case 'a':
            return Language == "en" ? CodeOfSound("AE") : CodeOfSound("AA");
        case 'A':
        case '0':
            return CodeOfSound("AA");
        case 'U':
        case 'Y':
            return CodeOfSound("UH");
        case 'o':
        case '2':
            return CodeOfSound("OW");
        case 'u':
            return CodeOfSound("UW");
        case 'O':
        case '9':
        case 'W':
            return CodeOfSound("AO");
        case 'V':
        case '3':
            return CodeOfSound("AH");
        case '@':
            return CodeOfSound("AX");
        case 'y':
            // Polish y and Russian ы are spread; German and French ü are rounded.
            return Language == "pl" || Language == "ru" ? CodeOfSound("IH") : CodeOfSound("UW");
        default:
            return -1;
    }
}

}  // namespace

int GamePhonemeCode(std::string_view N, std::string_view Language) {
    if (N.empty()) return -1;
    if (N[0] == '_') return RestCode;
    // The order of these tests matters. "ts;" also starts with "ts", so it must be caught here to
    // give 39; the plain "ts" test below gives 27, and case 't' in the switch would give 19.
    if (StartsWith(N, "tS") || StartsWith(N, "tC") || StartsWith(N, "ts;")) return CodeOfSound("CH");
    if (StartsWith(N, "dZ") || StartsWith(N, "dz;")) return CodeOfSound("JH");
    if (StartsWith(N, "ts")) return CodeOfSound("S");
    if (StartsWith(N, "dz")) return CodeOfSound("Z");
    switch (N[0]) {
        case 'p':
            return CodeOfSound("P");
        case 'b':
        case 'B':  // the Spanish lips-almost-closed b
            return CodeOfSound("B");
        case 'm':
            return CodeOfSound("M");
        case 'f':
            return CodeOfSound("F");
        case 'v':
            return CodeOfSound("V");
        case 'T':
            return CodeOfSound("TH");
        case 'D':
            return CodeOfSound("DH");
        case 's':
            return CodeOfSound("S");
        case 'z':
            return CodeOfSound("Z");
        case 'S':
            return CodeOfSound("SH");
        case 'Z':
            return CodeOfSound("ZH");
        case 't':
            return CodeOfSound("T");
        case 'd':
            return CodeOfSound("D");
        case 'k':
        case 'q':
        case 'c':
            return CodeOfSound("K");
        case 'g':
        case 'G':
            return CodeOfSound("G");
        case 'h':
        case 'x':
        case 'X':
        case 'C':
        case 'H':
            return CodeOfSound("HH");
        case 'n':
        case 'J':
            return CodeOfSound("N");
        case 'N':
            return CodeOfSound("NG");
        case 'l':
        case 'L':
            return CodeOfSound("L");
        case 'r':
        case 'R':
        case '*':
            return CodeOfSound("R");
        case 'w':
            return CodeOfSound("W");
        case 'j':
            return CodeOfSound("Y");
        default:
            // No letter has a case in both switches, so only names that are no consonant get here.
            // "?" matches nothing in VowelCode either and comes back as -1.
            return VowelCode(N, Language);
    }
}

}  // namespace quorvane
