#pragma once

// Delphi-style text formatting and number parsing:
//   %[-][width][.precision]type with d, u, x, s, f, e, g and %%.
// %d prints a signed 32-bit decimal (an unsigned 32-bit value above
// 2147483647 prints negative); %x upper-case hexadecimal, the precision
// zero-filling digits; %f fixed-point with the decimal separator of the
// given settings; a minus left-justifies; a width pads, never cuts.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace quorvane {

struct TFormatSettings {
    char DecimalSeparator = '.';
};

// The process's settings: the user's regional decimal separator, read once.
// Tests (and the window, from its toolkit's locale) may change it.
[[nodiscard]] TFormatSettings& DefaultFormatSettings();
// A full stop, whatever the user's settings (JSON).
[[nodiscard]] const TFormatSettings& InvariantFormatSettings();

class TFormatArg {
public:
    enum class TKind : uint8_t { Integer, Float, String };

    template <typename T>
    requires std::is_integral_v<T> TFormatArg(T Value)
        : FKind(TKind::Integer), FInt(static_cast<int64_t>(Value)) {}                   // NOLINT
    TFormatArg(double Value) : FKind(TKind::Float), FFloat(Value) {}                    // NOLINT
    TFormatArg(long double Value) : FKind(TKind::Float), FFloat(Value) {}               // NOLINT
    TFormatArg(const char* Value) : FKind(TKind::String), FString(Value) {}             // NOLINT
    TFormatArg(std::string Value) : FKind(TKind::String), FString(std::move(Value)) {}  // NOLINT
    TFormatArg(std::string_view Value) : FKind(TKind::String), FString(Value) {}        // NOLINT

    [[nodiscard]] TKind Kind() const { return FKind; }
    [[nodiscard]] int64_t AsInteger() const { return FInt; }
    [[nodiscard]] long double AsFloat() const { return FFloat; }
    [[nodiscard]] const std::string& AsString() const { return FString; }

private:
    TKind FKind;
    int64_t FInt = 0;
    long double FFloat = 0;
    std::string FString;
};

[[nodiscard]] std::string Format(std::string_view Fmt, std::initializer_list<TFormatArg> Args);
[[nodiscard]] std::string Format(std::string_view Fmt, std::initializer_list<TFormatArg> Args,
                                 const TFormatSettings& Settings);

// Parses a decimal integer the classic way: optional blanks before, a sign,
// decimal digits or $/0x hexadecimal; nothing after; must fit 32 bits.
[[nodiscard]] bool TryStrToInt(std::string_view Text, int32_t& Value);
// Parses a real number written with the settings' decimal separator
// (blanks around it allowed, optional exponent).
[[nodiscard]] bool TryStrToFloat(std::string_view Text, double& Value, const TFormatSettings& Settings);

}  // namespace quorvane
