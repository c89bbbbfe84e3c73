// Spanish spelling to speech sounds (Castilian: c before e, i and z as th).

#include "analysis/uLanguageTables.h"

namespace quorvane {

namespace {

// Spells whole numbers in Spanish words and supplies the constant table that maps Spanish spelling
// to speech sounds. SpanishNumber cuts a number into thousands and the rest, calls itself on each
// part and leaves out a remainder of zero, so "cero" comes out only when the whole number is 0.
// SpanishTable stores that function in NumberWords; since the function is local to this source,
// other code reaches it only through the table. Both work in UTF-8 text, where an accented letter
// takes more than one byte.
std::string SpanishNumber(uint64_t N) {
    // Runs to 29 rather than 19 because Spanish writes 21 to 29 as one word (veintidós), while 32
    // is three words.
    static const char* const Ones[] = {"cero",        "uno",        "dos",         "tres",       "cuatro",
                                       "cinco",       "seis",       "siete",       "ocho",       "nueve",
                                       "diez",        "once",       "doce",        "trece",      "catorce",
                                       "quince",      "dieciséis",  "diecisiete",  "dieciocho",  "diecinueve",
                                       "veinte",      "veintiuno",  "veintidós",   "veintitrés", "veinticuatro",
                                       "veinticinco", "veintiséis", "veintisiete", "veintiocho", "veintinueve"};
    // The first three slots stay blank because numbers under 30 have already returned from Ones.
    // The slots must remain so that the tens digit can be the index.
    static const char* const Tens[] = {"",          "",        "",        "treinta", "cuarenta",
                                       "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
    // Slot 1 is "ciento", the form used when more follows: 101 is "ciento uno". Exactly 100 is
    // handled apart as "cien".
    static const char* const Hundreds[] = {"",           "ciento",      "doscientos",  "trescientos", "cuatrocientos",
                                           "quinientos", "seiscientos", "setecientos", "ochocientos", "novecientos"};
    if (N < 30) return Ones[N];
    // 45 gives "cuarenta y cinco", and 40 gives "cuarenta", with no "y" and no "cero".
    if (N < 100) return std::string(Tens[N / 10]) + (N % 10 ? std::string(" y ") + Ones[N % 10] : "");
    if (N < 1000) {
        if (N == 100) return "cien";
        // 345 takes "trescientos" and then spells 45, giving "trescientos cuarenta y cinco".
        // Testing the remainder first keeps 300 from ending in "cero".
        return std::string(Hundreds[N / 100]) + (N % 100 ? " " + SpanishNumber(N % 100) : "");
    }
    // One thousand is plain "mil", without "uno". Higher counts are spelled by recursion, so 2000
    // is "dos mil".
    const std::string Thousands = N / 1000 == 1 ? std::string("mil") : SpanishNumber(N / 1000) + " mil";
    return Thousands + (N % 1000 ? " " + SpanishNumber(N % 1000) : "");
}

}  // namespace

// Callers get a reference to one shared, read-only object, so they need neither copy nor free it.
const TLanguageTable& SpanishTable() {
    // Built on the first call, and C++ guarantees that this happens once even with several
    // threads. Designated initializers must keep the order in which TLanguageTable declares its
    // fields. In Rules the narrow cases stand before the general ones: "c" before a front vowel
    // precedes plain "c", and "i" before a vowel precedes plain "i". Thus cielo becomes TH Y EY L
    // OW, and guerra becomes G EY R AA.
    static const TLanguageTable Table{
        .Language = lgSpanish,
        .Alphabet = "abcdefghijklmnopqrstuvwxyzáéíóúüñ",
        .Vowels = "aeiouyáéíóúü",
        .Classes = {{'F', "eiéí"}},  // front vowels
        // clang-format off
        .Words = {
                {"y", "IY"},
                {"muy", "M UW IY"},
                {"hoy", "OW IY"},
                {"hay", "AA IY"},
                {"soy", "S OW IY"},
                {"estoy", "EH S T OW IY"},
            },
        // clang-format on
        // clang-format off
        .Rules =
            {
                {"", "ch", "", "CH"},
                {"", "ll", "", "Y"},
                {"", "rr", "", "R"},
                {"", "qu", "", "K"},
                {"", "gu", "F", "G"},  // guerra: the u is silent
                {"", "gü", "", "G W"},
                {"", "cc", "", "K TH"},  // acción
                {"", "a", "", "AA"},
                {"", "á", "", "AA"},
                // e and o are the close-mid [e] and [o], not the open English eh and aw
                {"", "e", "", "EY"},
                {"", "é", "", "EY"},
                {"", "i", "V", "Y"},  // a glide before a vowel: cielo
                {"", "i", "", "IY"},
                {"", "í", "", "IY"},
                {"", "o", "", "OW"},
                {"", "ó", "", "OW"},
                {"", "u", "V", "W"},  // nueve
                {"", "u", "", "UW"},
                {"", "ú", "", "UW"},
                {"", "ü", "", "UW"},
                {"", "y", "#", "IY"},
                {"", "y", "", "Y"},
                {"", "b", "", "B"},
                {"", "c", "F", "TH"},
                {"", "c", "", "K"},
                {"", "d", "", "D"},
                {"", "f", "", "F"},
                {"", "g", "F", "HH"},
                {"", "g", "", "G"},
                {"", "h", "", ""},  // never heard
                {"", "j", "", "HH"},
                {"", "k", "", "K"},
                {"", "l", "", "L"},
                {"", "m", "", "M"},
                {"", "ñ", "", "N Y"},
                {"", "n", "", "N"},
                {"", "p", "", "P"},
                {"", "r", "", "R"},
                {"", "s", "", "S"},
                {"", "t", "", "T"},
                {"", "v", "", "B"},
                {"", "w", "", "W"},
                {"", "x", "", "K S"},
                {"", "z", "", "TH"},
            },
        // clang-format on
        .MarkLetters = "ñ¿¡",
        .FunctionWords = {"el",     "los",   "las",   "y",       "es",      "que",    "de",    "no",   "un",   "una",
                          "por",    "para",  "con",   "lo",      "yo",      "del",    "se",    "pero", "está", "muy",
                          "al",     "su",    "como",  "más",     "eres",    "la",     "en",    "me",   "te",   "qué",
                          "sí",     "hay",   "aquí",  "hola",    "gracias", "buenos", "tengo", "esto", "eso",  "vamos",
                          "dónde",  "todo",  "nada",  "amigo",   "llamo",   "este",   "esta",  "mi",   "sin",  "sobre",
                          "cuando", "hasta", "desde", "también", "ya",      "nos"},
        .NumberWords = SpanishNumber,
        .Percent = "por ciento",
        .Ampersand = "y",
    };
    return Table;
}

}  // namespace quorvane
