// Four doubles divided by a whole number, giving the divide instruction's own
// doubles, with the instruction or, where the processor has fused
// multiply-adds, several times cheaper without it.
#pragma once

#include <immintrin.h>

namespace indicator {

using Quad = double __attribute__((vector_size(4 * sizeof(double))));

// Below this a quotient may lose bits to the subnormal range, where the
// multiply-add division is not exact.
constexpr double kTinyDividend = 0x1p-900;

// Vectors pass by reference: passing or returning one by value would depend
// on AVX.
struct Quotients {
    Quad n;
    explicit Quotients(double divisor) : n{divisor, divisor, divisor, divisor} {}
    void operator()(const Quad& dividend, Quad& quotient) const { quotient = dividend / n; }
};

// q = dividend times the rounded reciprocal is within two units in the last
// place of dividend / n, the remainder dividend - q * n comes out of one
// multiply-add within a rounding, and q + remainder / n then lies so close to
// dividend / n that no rounding boundary falls between them (dividend / n is
// never a midpoint between two doubles, and its distance from one is at least
// 1/(4n) of a unit), so the last rounding gives dividend / n's own double.
// This holds for a whole n up to 2^40 and finite dividends of at least
// kTinyDividend, and zero; callers send other dividends to Quotients.
struct FusedQuotients {
    Quad n, reciprocal;
    explicit FusedQuotients(double divisor) : n{divisor, divisor, divisor, divisor} {
        const double r = 1 / divisor;
        reciprocal = Quad{r, r, r, r};
    }
    __attribute__((target("fma"))) void operator()(const Quad& dividend, Quad& quotient) const {
        const __m256d q = _mm256_mul_pd(dividend, reciprocal);
        const __m256d remainder = _mm256_fnmadd_pd(q, n, dividend);
        quotient = _mm256_fmadd_pd(remainder, reciprocal, q);
    }
};

// Kernel::Run<Divide>(args...) with FusedQuotients, compiled for FMA, where
// the processor has it, and with Quotients elsewhere. Flattened, so that the
// divisions are inlined where the target allows them.
template <typename Kernel, typename... Args>
__attribute__((target("fma"), flatten)) void RunFused(Args... args) {
    Kernel::template Run<FusedQuotients>(args...);
}

template <typename Kernel, typename... Args> __attribute__((flatten)) void RunPlain(Args... args) {
    Kernel::template Run<Quotients>(args...);
}

template <typename Kernel, typename... Args> void RunWithQuotients(Args... args) {
    static const bool fused = __builtin_cpu_supports("fma");
    if (fused)
        RunFused<Kernel>(args...);
    else
        RunPlain<Kernel>(args...);
}

} // namespace indicator
