#pragma once
/// Stream: the scripted player's own random numbers, drawn from the run's seed and nothing
/// else, so that a seeded run plays the same moves on any machine and with any number of
/// workers. It never touches the game's generator: the game's draws stay the game's.

#include <cstdint>

namespace sd::autoplay {

class Stream {
public:
    explicit Stream(std::uint64_t seed) : state_(seed ^ 0x5d5e11a7c0ffee01ull) {}

    /// The next 64 bits.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    /// A whole number from `min` up to `max` - 1 (`min` when the range is empty).
    int Whole(int min, int max) {
        if (max <= min)
            return min;
        const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
        return static_cast<int>(min + static_cast<std::int64_t>(Next() % span));
    }
    /// A real number from `min` to `max`, both ends included.
    float Real(float min, float max) {
        const double unit =
            static_cast<double>(Next() >> 11) / static_cast<double>((1ull << 53) - 1);
        return static_cast<float>(min + (max - min) * unit);
    }
    /// True with probability `p`.
    bool Chance(float p) { return Real(0.0f, 1.0f) < p; }

private:
    std::uint64_t state_;
};

}  // namespace sd::autoplay
