// Ratios measured in pairs, for the benchmarks: two things that are compared run in turn, pair
// after pair (A then B, then B then A, and so on), so that what else the machine does at a
// moment weighs on both halves of a pair alike; the figure is the median of the pairs' ratios
// A / B. Each runs once untimed first.
#pragma once
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <vector>

inline double millisecondsof(const std::function<void()>& run) {
    auto start = std::chrono::steady_clock::now();
    run();
    std::chrono::duration<double, std::milli> taken = std::chrono::steady_clock::now() - start;
    return taken.count();
}

inline double medianof(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Counters: ratio (the median of the pairs' ratios), ratio_low and ratio_high (the smallest
// and largest of them), a_ms and b_ms (the medians of each side), pairs.
inline void measurepairs(benchmark::State& state, const std::function<void()>& a,
                         const std::function<void()>& b, int pairs) {
    std::vector<double> ratios;
    std::vector<double> a_ms;
    std::vector<double> b_ms;
    for (auto _ : state) {
        a();
        b();
        for (int pair = 0; pair < pairs; pair++) {
            double ta = 0;
            double tb = 0;
            if (pair % 2 == 0) {
                ta = millisecondsof(a);
                tb = millisecondsof(b);
            } else {
                tb = millisecondsof(b);
                ta = millisecondsof(a);
            }
            a_ms.push_back(ta);
            b_ms.push_back(tb);
            ratios.push_back(ta / tb);
        }
    }
    state.counters["ratio"] = medianof(ratios);
    state.counters["ratio_low"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_high"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["a_ms"] = medianof(a_ms);
    state.counters["b_ms"] = medianof(b_ms);
    state.counters["pairs"] = static_cast<double>(ratios.size());
}
