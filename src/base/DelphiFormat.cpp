/*
 * Turns Delphi-style templates and their arguments into text, and parses integers and real numbers
 * back from text. Format walks the template once, takes one argument per specifier, converts it by
 * type and pads the result; fixed-point values go through a string of decimal digits so that
 * rounding happens in decimal. Real numbers pass through to_chars and from_chars with a full stop,
 * and the separator of the given settings is swapped in or out around them. A bad template or
 * argument raises EConvertError, while the parsers return false and leave the caller's value
 * untouched.
 */
#include "base/DelphiFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "base/Exceptions.h"
#include "base/Platform.h"

namespace quorvane {

// Hands out the one shared object by reference, created on the first call; a change to it affects
// every later Format call that passes no settings of its own.
TFormatSettings& DefaultFormatSettings() {
    static TFormatSettings Settings{UserDecimalSeparator()};
    return Settings;
}

const TFormatSettings& InvariantFormatSettings() {
    static const TFormatSettings Settings{'.'};
    return Settings;
}

namespace {

// Being noreturn, it lets the code after each kind check in Format rely on the argument having the
// right kind.
[[noreturn]] void FormatError(std::string_view Fmt) {
    throw EConvertError("Format '" + std::string(Fmt) + "' invalid or incompatible with argument");
}

// Width counts bytes, not characters, so a multi-byte UTF-8 text gets fewer blanks than its
// visible length suggests. Text already as wide as Width, or a Width of -1 (none given), passes
// unchanged.
std::string Pad(std::string Text, int Width, bool LeftJustify) {
    if (Width > 0 && static_cast<int>(Text.size()) < Width) {
        const std::string Fill(static_cast<size_t>(Width) - Text.size(), ' ');
        Text = LeftJustify ? Text + Fill : Fill + Text;
    }
    return Text;
}

// Expects digits without a sign: Format adds the minus afterwards, so -5 with precision 3 becomes
// -005 and not 0-5.
std::string ZeroFillDigits(std::string Digits, int Precision) {
    if (Precision > 0 && static_cast<int>(Digits.size()) < Precision)
        Digits.insert(0, static_cast<size_t>(Precision) - Digits.size(), '0');
    return Digits;
}

// to_chars of a long double, with a full stop. It may go through the C
// library's printf, which writes the C locale's decimal point (MinGW has no
// per-thread locale to avoid that): whatever stands between the digits is the point.
std::string LongDoubleChars(long double V, std::chars_format Style, int Precision) {
    char Buf[128];
    // The cap of 60 digits keeps the longest result, with its sign, point and exponent, within
    // Buf.
    const char* End = std::to_chars(Buf, Buf + sizeof Buf, V, Style, std::min(Precision, 60)).ptr;
    std::string Text;
    bool InPoint = false;
    for (const char* P = Buf; P != End; ++P) {
        const char C = *P;
        const bool Plain =
            (C >= '0' && C <= '9') || (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '+' || C == '-';
        if (Plain) Text += C;
        if (!Plain && !InPoint) Text += '.';
        // Remembering that the previous byte belonged to the point makes a decimal point of
        // several bytes come out as a single full stop.
        InPoint = !Plain;
    }
    return Text;
}

// Fixed-point text of V with Decimals digits: the value is taken to 18
// significant digits and rounded half away from zero, as classic Delphi does.
std::string FixedText(long double V, int Decimals, char Separator) {
    if (std::isnan(V)) return "NAN";
    if (std::isinf(V)) return V < 0 ? "-INF" : "INF";
    // The sign is set aside and the digits are worked on as a magnitude, which is what makes the
    // rounding below go away from zero for negative values too.
    const bool Negative = std::signbit(V);
    V = std::fabs(V);
    // 18 significant digits: d.ddddddddddddddddde±X
    const std::string Scientific = LongDoubleChars(V, std::chars_format::scientific, 17);
    std::string Mantissa;
    const char* P = Scientific.c_str();
    for (; *P && *P != 'e'; ++P)
        if (*P >= '0' && *P <= '9') Mantissa.push_back(*P);
    // P stopped at the 'e', so atoi reads the signed exponent behind it: 0.125 comes as
    // 1.25000000000000000e-01, giving the digits 125000000000000000 and the exponent -1.
    const int Exponent = std::atoi(P + 1);
    // Digits placed so that position 0 holds the 10^(Exponent) digit.
    // Build integer part and fraction with enough room.
    std::string IntPart, Frac;
    // Zero is taken apart here because its digits carry no magnitude; its fraction stays empty and
    // is filled with zeros below.
    if (V == 0) {
        IntPart = "0";
    } else if (Exponent >= 0) {
        // An exponent of 20 needs 21 integer digits but only 18 are known, so the rest become
        // zeros.
        for (int I = 0; I <= Exponent; ++I)
            IntPart.push_back(I < static_cast<int>(Mantissa.size()) ? Mantissa[I] : '0');
        if (Exponent + 1 < static_cast<int>(Mantissa.size())) Frac = Mantissa.substr(static_cast<size_t>(Exponent) + 1);
    } else {
        IntPart = "0";
        // The zeros between the point and the first significant digit: 0.00125 has the exponent
        // -3, hence two zeros before 125.
        Frac = std::string(static_cast<size_t>(-Exponent - 1), '0') + Mantissa;
    }
    // Round half up at Decimals.
    std::string Digits = IntPart + Frac;
    // The number of digits that survive. For 0.125 with two decimals the digits are 0125..., Keep
    // is 3 and the digit at index 3 is 5, so 012 is rounded up to 013 and printed as 0.13.
    const size_t Keep = IntPart.size() + static_cast<size_t>(Decimals);
    // Guarantees that every requested decimal exists, since resize below would otherwise fill with
    // null characters.
    if (Digits.size() < Keep) Digits.append(Keep - Digits.size(), '0');
    bool RoundUp = Digits.size() > Keep && Digits[Keep] >= '5';
    Digits.resize(Keep);
    if (RoundUp) {
        int I = static_cast<int>(Digits.size()) - 1;
        // Carries leftwards: each 9 turns to 0 until a smaller digit takes the one.
        for (; I >= 0; --I) {
            if (Digits[static_cast<size_t>(I)] == '9') {
                Digits[static_cast<size_t>(I)] = '0';
            } else {
                ++Digits[static_cast<size_t>(I)];
                break;
            }
        }
        // Every digit was a 9, so the number grows by one place: 9.5 without decimals goes from 9
        // to 0 and then to 10.
        if (I < 0) Digits.insert(0, "1");
    }
    // Counted from the end because the carry may have lengthened the integer part.
    const size_t IntLen = Digits.size() - static_cast<size_t>(Decimals);
    std::string Out = Digits.substr(0, IntLen);
    if (Decimals > 0) {
        Out.push_back(Separator);
        Out += Digits.substr(IntLen);
    }
    // A value that rounds to nothing loses its minus: -0.001 with two decimals prints 0.00.
    const bool AllZero = Digits.find_first_not_of('0') == std::string::npos;
    if (Negative && !AllZero) Out.insert(0, "-");
    return Out;
}

// The power of ten of the first significant digit of a plain number such as
// "-0.0012e5" (2 here); saturates instead of overflowing.
int64_t DecimalExponent(std::string_view Plain) {
    const size_t ExponentAt = Plain.find('e');
    const std::string_view Mantissa = Plain.substr(0, ExponentAt);
    int64_t Exponent = 0;
    if (ExponentAt != std::string_view::npos) {
        size_t I = ExponentAt + 1;
        const bool Negative = I < Plain.size() && Plain[I] == '-';
        if (I < Plain.size() && (Plain[I] == '-' || Plain[I] == '+')) ++I;
        // Stopping at 2^40 on every digit keeps the next multiplication by ten far inside 64 bits,
        // however long the exponent is.
        for (; I < Plain.size(); ++I) Exponent = std::min<int64_t>(Exponent * 10 + (Plain[I] - '0'), int64_t{1} << 40);
        if (Negative) Exponent = -Exponent;
    }
    const size_t Point = std::min(Mantissa.find('.'), Mantissa.size());
    const size_t First = Mantissa.find_first_of("123456789");
    if (First == std::string_view::npos) return 0;
    // The place of the first nonzero digit relative to the point: 123.4 gives 2, and 0.0012 gives
    // -3. The sign cancels out, as it shifts both positions alike.
    const auto Place = First < Point ? static_cast<int64_t>(Point - First) - 1 : -static_cast<int64_t>(First - Point);
    return Place + Exponent;
}

}  // namespace

std::string Format(std::string_view Fmt, std::initializer_list<TFormatArg> Args) {
    return Format(Fmt, Args, DefaultFormatSettings());
}

std::string Format(std::string_view Fmt, std::initializer_list<TFormatArg> Args, const TFormatSettings& Settings) {
    std::string Out;
    Out.reserve(Fmt.size() + 16);
    // Arguments are used strictly in order, %% takes none, and surplus ones are ignored.
    const TFormatArg* Next = Args.begin();
    size_t I = 0;
    while (I < Fmt.size()) {
        const char C = Fmt[I];
        if (C != '%') {
            Out.push_back(C);
            ++I;
            continue;
        }
        ++I;
        if (I < Fmt.size() && Fmt[I] == '%') {
            Out.push_back('%');
            ++I;
            continue;
        }
        bool Left = false;
        if (I < Fmt.size() && Fmt[I] == '-') {
            Left = true;
            ++I;
        }
        // -1 stands for "not given" here and for the precision, where it matters: %f prints two
        // decimals, but %.0f or %.f prints none.
        int Width = -1;
        while (I < Fmt.size() && Fmt[I] >= '0' && Fmt[I] <= '9')
            Width = (Width < 0 ? 0 : Width * 10) + (Fmt[I++] - '0');
        int Precision = -1;
        if (I < Fmt.size() && Fmt[I] == '.') {
            ++I;
            Precision = 0;
            while (I < Fmt.size() && Fmt[I] >= '0' && Fmt[I] <= '9') Precision = Precision * 10 + (Fmt[I++] - '0');
        }
        // Catches both a template that ends inside a specifier and one with more specifiers than
        // arguments.
        if (I >= Fmt.size() || Next == Args.end()) FormatError(Fmt);
        const char Type = static_cast<char>(Fmt[I] | 0x20);  // case-insensitive, as classic Format
        ++I;
        const TFormatArg& Arg = *Next++;
        std::string Text;
        switch (Type) {
            case 'd':
            case 'u': {
                if (Arg.Kind() != TFormatArg::TKind::Integer) FormatError(Fmt);
                int64_t V = Arg.AsInteger();
                // A value that fits 32 bits, signed or unsigned, is reinterpreted as the type
                // asks: 4294967295 prints as -1 with %d, and -1 as 4294967295 with %u. Anything
                // outside that range keeps its full 64 bits.
                if (V >= std::numeric_limits<int32_t>::min() && V <= std::numeric_limits<uint32_t>::max())
                    V = Type == 'd' ? static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(V)))
                                    : static_cast<int64_t>(static_cast<uint32_t>(V));
                const bool Neg = V < 0;
                // Negating as unsigned also works for the smallest 64-bit integer, whose magnitude
                // no int64_t can hold.
                const uint64_t Mag = Neg ? 0 - static_cast<uint64_t>(V) : static_cast<uint64_t>(V);
                Text = ZeroFillDigits(std::to_string(Mag), Precision);
                if (Neg) Text.insert(0, "-");
                break;
            }
            case 'x': {
                if (Arg.Kind() != TFormatArg::TKind::Integer) FormatError(Fmt);
                const int64_t V = Arg.AsInteger();
                // Narrowed like the decimal types, so -1 prints FFFFFFFF and not sixteen Fs.
                const uint64_t U =
                    (V >= std::numeric_limits<int32_t>::min() && V <= std::numeric_limits<uint32_t>::max())
                        ? static_cast<uint64_t>(static_cast<uint32_t>(V))
                        : static_cast<uint64_t>(V);
                char Buf[24];
                std::snprintf(Buf, sizeof Buf, "%llX", static_cast<unsigned long long>(U));
                Text = ZeroFillDigits(Buf, Precision);
                break;
            }
            case 's': {
                if (Arg.Kind() != TFormatArg::TKind::String) FormatError(Fmt);
                Text = Arg.AsString();
                // For strings the precision is a maximum length in bytes; %.0s gives an empty
                // text.
                if (Precision >= 0 && static_cast<int>(Text.size()) > Precision)
                    Text.resize(static_cast<size_t>(Precision));
                break;
            }
            case 'f': {
                // Integers are accepted and widened, whereas %d refuses a floating-point argument.
                if (Arg.Kind() == TFormatArg::TKind::String) FormatError(Fmt);
                const long double V =
                    Arg.Kind() == TFormatArg::TKind::Float ? Arg.AsFloat() : static_cast<long double>(Arg.AsInteger());
                Text = FixedText(V, Precision < 0 ? 2 : Precision, Settings.DecimalSeparator);
                break;
            }
            case 'e':
            case 'g': {
                if (Arg.Kind() == TFormatArg::TKind::String) FormatError(Fmt);
                const long double V =
                    Arg.Kind() == TFormatArg::TKind::Float ? Arg.AsFloat() : static_cast<long double>(Arg.AsInteger());
                // As printf's %.*LE and %.*LG, whatever the C locale says.
                const auto Style = Type == 'e' ? std::chars_format::scientific : std::chars_format::general;
                Text = LongDoubleChars(V, Style, Precision < 0 ? 15 : Precision);
                for (char& Ch : Text) {
                    if (Ch == '.') Ch = Settings.DecimalSeparator;
                    if (Ch >= 'a' && Ch <= 'z') Ch = static_cast<char>(Ch - 'a' + 'A');  // E, INF, NAN
                }
                break;
            }
            default:
                FormatError(Fmt);
        }
        Out += Pad(std::move(Text), Width, Left);
    }
    return Out;
}

// Blanks are skipped only in front, so a trailing one fails like any other stray character. Value
// is written only on success.
bool TryStrToInt(std::string_view Text, int32_t& Value) {
    size_t I = 0;
    while (I < Text.size() && Text[I] == ' ') ++I;
    bool Neg = false;
    if (I < Text.size() && (Text[I] == '+' || Text[I] == '-')) Neg = Text[I++] == '-';
    int Base = 10;
    if (I < Text.size() && Text[I] == '$') {
        Base = 16;
        ++I;
    } else if (I + 1 < Text.size() && Text[I] == '0' && (Text[I + 1] == 'x' || Text[I + 1] == 'X')) {
        Base = 16;
        I += 2;
    }
    // Nothing left after the sign or prefix, as in "-", "$" or "0x", is not a number.
    if (I >= Text.size()) return false;
    int64_t Acc = 0;
    for (; I < Text.size(); ++I) {
        const char C = Text[I];
        int D;
        if (C >= '0' && C <= '9')
            D = C - '0';
        else if (Base == 16 && C >= 'a' && C <= 'f')
            D = C - 'a' + 10;
        else if (Base == 16 && C >= 'A' && C <= 'F')
            D = C - 'A' + 10;
        else
            return false;
        Acc = Acc * Base + D;
        // Checked after every digit, so Acc cannot overflow however long the text is. The decimal
        // limit is one above the largest int32_t, to let -2147483648 through.
        if (Acc > (Base == 16 ? int64_t{0xFFFFFFFF} : int64_t{2147483648})) return false;
    }
    if (Base == 16) {
        // Hexadecimal covers all 32 bits and wraps into the signed range: $FFFFFFFF gives -1. The
        // negation below is done unsigned so that $80000000 cannot overflow.
        Value = static_cast<int32_t>(static_cast<uint32_t>(Acc));
        if (Neg) Value = static_cast<int32_t>(0u - static_cast<uint32_t>(Value));
        return true;
    }
    if (Neg) Acc = -Acc;
    // Rejects 2147483648 without a minus, which the looser limit in the loop let pass.
    if (Acc > std::numeric_limits<int32_t>::max()) return false;
    Value = static_cast<int32_t>(Acc);
    return true;
}

bool TryStrToFloat(std::string_view Text, double& Value, const TFormatSettings& Settings) {
    size_t B = 0, E = Text.size();
    while (B < E && static_cast<unsigned char>(Text[B]) <= ' ') ++B;
    while (E > B && static_cast<unsigned char>(Text[E - 1]) <= ' ') --E;
    // The number is rebuilt with a full stop in place of the settings' separator, so with a comma
    // "1,5" becomes "1.5", the form that from_chars and DecimalExponent read.
    std::string Plain;
    size_t I = B;
    if (I < E && (Text[I] == '+' || Text[I] == '-')) Plain.push_back(Text[I++]);
    bool Digits = false, Separator = false;
    for (; I < E; ++I) {
        const char C = Text[I];
        if (C >= '0' && C <= '9') {
            Digits = true;
            Plain.push_back(C);
        } else if (C == Settings.DecimalSeparator && !Separator) {
            Separator = true;
            Plain.push_back('.');
        } else {
            break;
        }
    }
    // At least one digit is needed on either side of the separator: ".5" and "5." pass, a lone
    // separator does not.
    if (!Digits) return false;
    if (I < E && (Text[I] == 'e' || Text[I] == 'E')) {
        Plain.push_back('e');
        ++I;
        if (I < E && (Text[I] == '+' || Text[I] == '-')) Plain.push_back(Text[I++]);
        bool ExpDigits = false;
        for (; I < E && Text[I] >= '0' && Text[I] <= '9'; ++I) {
            ExpDigits = true;
            Plain.push_back(Text[I]);
        }
        if (!ExpDigits) return false;
    }
    // Whatever stopped the scan, such as a second separator or a letter, makes the whole text
    // invalid.
    if (I != E) return false;
    // from_chars reads a full stop whatever the C locale says: toolkits set
    // that locale from the environment, and strtold would then stop at the '.'.
    const char* First = Plain.data();
    // from_chars accepts a leading minus but no leading plus.
    if (*First == '+') ++First;
    long double Parsed = 0;
    const auto [End, Error] = std::from_chars(First, Plain.data() + Plain.size(), Parsed);
    if (End != Plain.data() + Plain.size()) return false;
    if (Error == std::errc::result_out_of_range) {
        // As strtold: an overflow gives an infinity, an underflow zero, with the sign kept.
        const bool Negative = Plain.front() == '-';
        // from_chars reports overflow and underflow with the same error, so the size of the number
        // decides: 1e99999 has the exponent 99999 and becomes infinity, 1e-99999 becomes zero.
        Parsed = DecimalExponent(Plain) > 0 ? std::numeric_limits<long double>::infinity() : 0.0L;
        if (Negative) Parsed = -Parsed;
    } else if (Error != std::errc()) {
        return false;
    }
    Value = static_cast<double>(Parsed);
    return true;
}

}  // namespace quorvane
