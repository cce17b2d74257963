#pragma once
// A deterministic mutator for the tests of readers of outside input: from a fixed seed it flips bits,
// inserts bytes (often ones the reader reacts to), deletes and repeats runs and cuts the end.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

class Mutator {
public:
    struct Options {
        std::string interesting;      // bytes the reader gives a meaning to
        std::size_t maxOps = 8;       // mutations per mutant: 1 to maxOps
        std::size_t maxDelete = 8;    // longest run deleted
        std::size_t maxRepeat = 600;  // longest run repeated
        std::size_t repeatBelow = 4096; // runs are repeated only while the input is smaller
    };

    Mutator(uint32_t seed, Options options) : m_rng(seed), m_options(std::move(options)) {}

    std::string Mutate(std::string s) {
        std::size_t ops = 1 + Next(m_options.maxOps);
        for (std::size_t i = 0; i < ops; ++i) {
            switch (Next(5)) {
            case 0: // flip one bit
                if (!s.empty())
                    s[Next(s.size())] ^= static_cast<char>(1u << Next(8));
                break;
            case 1: // insert a byte
                s.insert(s.begin() + static_cast<std::ptrdiff_t>(Next(s.size() + 1)), Interesting());
                break;
            case 2: // delete a run
                if (!s.empty())
                    s.erase(Next(s.size()), 1 + Next(m_options.maxDelete));
                break;
            case 3: // repeat a run, bounded
                if (!s.empty() && s.size() < m_options.repeatBelow) {
                    std::string run = s.substr(Next(s.size()), 1 + Next(m_options.maxRepeat));
                    s.insert(Next(s.size() + 1), run);
                }
                break;
            default: // cut the end
                s.resize(Next(s.size() + 1));
                break;
            }
        }
        return s;
    }

    std::size_t Next(std::size_t bound) { return bound ? m_rng() % bound : 0; }

private:
    char Interesting() {
        const std::string& bytes = m_options.interesting;
        return Next(2) && !bytes.empty() ? bytes[Next(bytes.size())] : static_cast<char>(Next(256));
    }

    std::mt19937 m_rng;
    Options m_options;
};
