// The floor a generation is measured against: read a mono 16-bit WAV file
// and run the envelope follower once over it, nothing else.
// bench_floor <file.wav>; prints the last envelope value.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

int main(int Argc, char** Argv) {
    if (Argc != 2) return 2;
    std::FILE* F = std::fopen(Argv[1], "rb");
    if (!F) return 1;
    std::fseek(F, 0, SEEK_END);
    std::vector<uint8_t> Bytes(static_cast<size_t>(std::ftell(F)));
    std::fseek(F, 0, SEEK_SET);
    Bytes.resize(std::fread(Bytes.data(), 1, Bytes.size(), F));
    std::fclose(F);
    if (Bytes.size() < 44) return 1;
    // The generation's follower: attack 10 ms, release 100 ms, in extended precision.
    const long double Rate = 22050;
    const auto Attack = static_cast<double>(std::exp(-1.0L / (0.01L * Rate)));
    const auto Release = static_cast<double>(std::exp(-1.0L / (0.1L * Rate)));
    double Envelope = 0;
    for (size_t I = 44; I + 1 < Bytes.size(); I += 2) {
        const double A = std::fabs(static_cast<int16_t>(Bytes[I] | (Bytes[I + 1] << 8)) / 32768.0);
        Envelope = A > Envelope ? static_cast<double>(static_cast<long double>(Attack) * Envelope + (1.0L - Attack) * A)
                                : static_cast<double>(static_cast<long double>(Release) * Envelope);
    }
    std::printf("%.17g\n", Envelope);
    return 0;
}
