/*
 * Evaluates Student's t distribution numerically, without tables. The two-sided p is a regularised
 * incomplete beta function, computed from a continued fraction, and the quantile is found by
 * searching for the t that has the wanted p. WelchTTest reduces two sets of samples to a t and its
 * degrees of freedom and takes its p from the same function.
 */
#include "bench/student_t.h"

#include <cmath>
#include <limits>

namespace ravelin {
namespace {

// The continued fraction of the regularised incomplete beta function I_x(a, b), evaluated by the
// modified Lentz method; it converges fast for x < (a + 1) / (a + b + 2).
double BetaContinuedFraction(double a, double b, double x)
{
    // Replaces a denominator that comes out near zero, so that the reciprocal stays finite.
    constexpr double kTiny = 1e-300;
    constexpr double kEpsilon = 1e-15;
    double c = 1.0;
    double d = 1.0 - (a + b) * x / (a + 1.0);
    if (std::fabs(d) < kTiny)
        d = kTiny;
    d = 1.0 / d;
    double fraction = d;
    for (int m = 1; m <= 500; ++m) {
        const double m2 = 2.0 * m;
        // The even step, then the odd step.
        double term = m * (b - m) * x / ((a + m2 - 1.0) * (a + m2));
        d = 1.0 + term * d;
        c = 1.0 + term / c;
        d = 1.0 / (std::fabs(d) < kTiny ? kTiny : d);
        c = std::fabs(c) < kTiny ? kTiny : c;
        fraction *= d * c;
        term = -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1.0));
        d = 1.0 + term * d;
        c = 1.0 + term / c;
        d = 1.0 / (std::fabs(d) < kTiny ? kTiny : d);
        c = std::fabs(c) < kTiny ? kTiny : c;
        const double step = d * c;
        fraction *= step;
        // Stops once a factor no longer changes the product noticeably; the limit of 500 rounds
        // ends the loop in any case.
        if (std::fabs(step - 1.0) < kEpsilon)
            break;
    }
    return fraction;
}

double RegularisedIncompleteBeta(double a, double b, double x)
{
    // Both ends are answered directly because one of the logarithms below would be infinite there.
    if (x <= 0.0)
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    // Summed as logarithms, since the gamma function itself overflows a double for arguments above
    // about 171.
    const double front
        = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x));
    // Beyond this point the fraction converges slowly, so the symmetry I_x(a, b) = 1 - I_(1-x)(b,
    // a) moves the work to the fast side.
    if (x < (a + 1.0) / (a + b + 2.0))
        return front * BetaContinuedFraction(a, b, x) / a;
    return 1.0 - front * BetaContinuedFraction(b, a, 1.0 - x) / b;
}

} // namespace

double StudentTTwoSidedP(double t, double degreesOfFreedom)
{
    if (std::isnan(t))
        return 1.0;
    if (std::isinf(t))
        return 0.0;
    // t = 0 gives x = 1 and p = 1; a growing t drives x and p towards 0. With 1 degree of freedom,
    // t = 1 gives x = 0.5 and p = 0.5.
    return RegularisedIncompleteBeta(degreesOfFreedom / 2.0, 0.5, degreesOfFreedom / (degreesOfFreedom + t * t));
}

double StudentTQuantile(double probability, double degreesOfFreedom)
{
    // The two-sided p falls monotonically with t; bisection to the double's resolution.
    const double target = 2.0 * (1.0 - probability);
    // Only t from 0 upwards is searched, which suits probabilities from 0.5. For 0.975 and 10
    // degrees of freedom the target is 0.05: high doubles to 4, where p is about 0.003, and the
    // halving closes in on about 2.228.
    double low = 0.0;
    double high = 1.0;
    // The bound ends the doubling where no finite t reaches the target, as with probability 1.
    while (StudentTTwoSidedP(high, degreesOfFreedom) > target && high < 1e12)
        high *= 2.0;
    for (int i = 0; i < 200 && high - low > 1e-13 * high; ++i) {
        const double middle = (low + high) / 2.0;
        if (StudentTTwoSidedP(middle, degreesOfFreedom) > target)
            low = middle;
        else
            high = middle;
    }
    return (low + high) / 2.0;
}

WelchResult WelchTTest(double meanA, double deviationA, int countA, double meanB, double deviationB, int countB)
{
    WelchResult result;
    // The squared standard error of each mean. Both counts must be at least 2, as count - 1 is a
    // divisor further down.
    const double varianceA = deviationA * deviationA / countA;
    const double varianceB = deviationB * deviationB / countB;
    const double error = std::sqrt(varianceA + varianceB);
    const double difference = meanB - meanA;
    if (error == 0.0) {
        // Two sets of identical samples: equal means are no difference, unequal ones a certain one.
        result.dT = difference == 0.0 ? 0.0 : std::copysign(std::numeric_limits<double>::infinity(), difference);
        result.dDegreesOfFreedom = countA + countB - 2.0;
        result.dP = difference == 0.0 ? 1.0 : 0.0;
        return result;
    }
    // Positive when B has the larger mean.
    result.dT = difference / error;
    // With equal variances and 10 samples each this comes to 4 / (2 / 9) = 18, the usual countA +
    // countB - 2; unequal variances lower it.
    result.dDegreesOfFreedom = (varianceA + varianceB) * (varianceA + varianceB)
        / (varianceA * varianceA / (countA - 1) + varianceB * varianceB / (countB - 1));
    result.dP = StudentTTwoSidedP(result.dT, result.dDegreesOfFreedom);
    return result;
}

} // namespace ravelin
