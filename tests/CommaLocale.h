#pragma once

// Runs a test under a German locale, whose decimal separator is a comma, as a
// toolkit sets it from the environment: the C locale (setlocale) and the C++
// global locale both change, and both are restored afterwards.

#include <clocale>
#include <locale>
#include <string>

namespace quorvane::test {

class TCommaLocale {
public:
    TCommaLocale() {
        const char* Previous = std::setlocale(LC_ALL, nullptr);
        FPreviousC = Previous ? Previous : "C";
        for (const char* Name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252"}) {
            if (!std::setlocale(LC_ALL, Name)) continue;
            try {
                std::locale::global(std::locale(Name));
            } catch (const std::exception&) {
                std::setlocale(LC_ALL, Name);  // the C locale alone still shows the fault
            }
            FName = Name;
            break;
        }
    }
    ~TCommaLocale() {
        std::locale::global(FPreviousCpp);
        std::setlocale(LC_ALL, FPreviousC.c_str());
    }
    TCommaLocale(const TCommaLocale&) = delete;
    TCommaLocale& operator=(const TCommaLocale&) = delete;

    // True when the process now reads and writes numbers with a comma.
    [[nodiscard]] bool Active() const { return !FName.empty() && std::localeconv()->decimal_point[0] == ','; }
    [[nodiscard]] const std::string& Name() const { return FName; }

private:
    std::string FPreviousC;
    std::locale FPreviousCpp;
    std::string FName;
};

}  // namespace quorvane::test

// For GoogleTest: skips the test, saying why, when no comma locale is installed (on Debian:
// the locales package and `localedef -i de_DE -f UTF-8 de_DE.UTF-8`).
#define QUORVANE_REQUIRE_COMMA_LOCALE(Scope)                                                               \
    do {                                                                                                   \
        if (!(Scope).Active())                                                                             \
            GTEST_SKIP() << "No German locale (de_DE.UTF-8) is installed, so the comma cases cannot run; " \
                            "install the locales package and run localedef -i de_DE -f UTF-8 de_DE.UTF-8"; \
    } while (false)
