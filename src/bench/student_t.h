#pragma once

namespace ravelin {

// Student's t distribution with a real number of degrees of freedom (Welch's test gives
// fractional ones). df must be above 0.

// P(|T| >= |t|): the two-sided p-value of a t statistic.
double StudentTTwoSidedP(double t, double degreesOfFreedom);

// The q with P(T <= q) = probability, for a probability in (0.5, 1): 0.975 gives the factor of
// a 95 % confidence interval.
double StudentTQuantile(double probability, double degreesOfFreedom);

// Welch's unequal-variances t-test of two samples given by their mean, standard deviation (of
// n - 1) and count; each count must be at least 2.
struct WelchResult {
    double dT = 0.0; // (mean B - mean A) / standard error of the difference
    double dDegreesOfFreedom = 0.0; // Welch-Satterthwaite
    double dP = 1.0; // two-sided
};

WelchResult WelchTTest(double meanA, double deviationA, int countA, double meanB, double deviationB, int countB);

} // namespace ravelin
