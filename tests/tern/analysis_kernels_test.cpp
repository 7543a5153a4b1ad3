// Every unit's kernels against the scalar ones on the same data, the scalar ones against plain
// sums in double, and the scalar object code against packed instructions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_tables.h"
#include "analysis/kernels.h"
#include "analysis_reference.h"

namespace tern::test {
namespace {

// The packed kernels sum in the scalar kernels' order; they may differ only by rounding, and
// the tolerance is relative to the largest output.
constexpr double kUnitTolerance = 1e-6;

double MaxAbs(const std::vector<float>& v)
{
    double m = 0.0;
    for (float x : v)
        m = std::max(m, static_cast<double>(std::fabs(x)));
    return m;
}

void ExpectClose(
    const std::vector<float>& expected, const std::vector<float>& actual, double relative, const char* what)
{
    ASSERT_EQ(expected.size(), actual.size());
    const double tolerance = relative * MaxAbs(expected);
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR(expected[i], actual[i], tolerance) << what << " at " << i;
}

const CAnalysisKernels* const kPackedSets[] = { &SseKernels() };

TEST(AnalysisKernels, PolyphaseMatchesTheStandardsSumsAndEveryUnit)
{
    const CKernelTables& tables = KernelTables();
    const float* c = AnalysisWindow();
    const std::vector<float> x = Noise(512, 30000.0f, 1);
    // The standard's form: X[i] newest first, Z = C X, Y[i] = sum of Z[i + 64 j], then the
    // cosine matrix.
    std::vector<float> reference(32);
    double y[64] = {};
    for (int i = 0; i < 512; ++i)
        y[i % 64] += c[i] * (x[511 - i] / 32768.0);
    for (int k = 0; k < 32; ++k) {
        double sum = 0.0;
        for (int i = 0; i < 64; ++i)
            sum += std::cos((2 * k + 1) * (i - 16) * std::numbers::pi / 64.0) * y[i];
        reference[k] = static_cast<float>(sum);
    }
    std::vector<float> scalar(32);
    ScalarKernels().pfnPolyphase(x.data(), tables, scalar.data());
    ExpectClose(reference, scalar, 1e-5, "scalar");
    for (const CAnalysisKernels* kernels : kPackedSets) {
        std::vector<float> packed(32);
        kernels->pfnPolyphase(x.data(), tables, packed.data());
        ExpectClose(scalar, packed, kUnitTolerance, "packed");
    }
}

TEST(AnalysisKernels, MdctMatchesTheStandardsSumsAndEveryUnit)
{
    const CKernelTables& tables = KernelTables();
    for (const int nHalf : { 18, 6 }) {
        const int nIn = 2 * nHalf;
        const std::vector<float> in = Noise(nIn, 1.0f, 2);
        const std::vector<float> window = Noise(nIn, 1.0f, 3);
        // The standard's form, scaled by 1 / (N / 2) for its inverse.
        std::vector<float> reference(nHalf);
        for (int k = 0; k < nHalf; ++k) {
            double sum = 0.0;
            for (int n = 0; n < nIn; ++n)
                sum += in[n] * window[n] * std::cos(std::numbers::pi / (2 * nIn) * (2 * n + 1 + nHalf) * (2 * k + 1));
            reference[k] = static_cast<float>(sum / (nHalf / 2));
        }
        std::vector<float> scalar(nHalf);
        ScalarKernels().pfnMdct(in.data(), window.data(), nHalf, tables, scalar.data());
        ExpectClose(reference, scalar, 1e-5, "scalar");
        for (const CAnalysisKernels* kernels : kPackedSets) {
            std::vector<float> packed(nHalf);
            kernels->pfnMdct(in.data(), window.data(), nHalf, tables, packed.data());
            ExpectClose(scalar, packed, kUnitTolerance, "packed");
        }
    }
}

TEST(AnalysisKernels, FftMatchesTheDftAndEveryUnit)
{
    const CKernelTables& tables = KernelTables();
    for (int log2n : { 1, 2, 3, 7, 9, 10 }) {
        const int n = 1 << log2n;
        const std::vector<float> re = Noise(n, 1.0f, 4 + log2n);
        const std::vector<float> im = Noise(n, 1.0f, 40 + log2n);
        std::vector<float> refRe(n), refIm(n);
        for (int k = 0; k < n; ++k) {
            double sr = 0.0, si = 0.0;
            for (int t = 0; t < n; ++t) {
                const double a = -2.0 * std::numbers::pi * (static_cast<long>(k) * t % n) / n;
                sr += re[t] * std::cos(a) - im[t] * std::sin(a);
                si += re[t] * std::sin(a) + im[t] * std::cos(a);
            }
            refRe[k] = static_cast<float>(sr);
            refIm[k] = static_cast<float>(si);
        }
        std::vector<float> scalarRe = re, scalarIm = im;
        ScalarKernels().pfnFft(scalarRe.data(), scalarIm.data(), log2n, tables);
        ExpectClose(refRe, scalarRe, 1e-5, "scalar re");
        ExpectClose(refIm, scalarIm, 1e-5, "scalar im");
        for (const CAnalysisKernels* kernels : kPackedSets) {
            std::vector<float> packedRe = re, packedIm = im;
            kernels->pfnFft(packedRe.data(), packedIm.data(), log2n, tables);
            ExpectClose(scalarRe, packedRe, kUnitTolerance, "packed re");
            ExpectClose(scalarIm, packedIm, kUnitTolerance, "packed im");
        }
    }
}

TEST(AnalysisKernels, UnpredictabilityMatchesAPlainPredictionAndEveryUnit)
{
    // 37 bins: nine groups of four and one left over; some silent bins and silent histories.
    const int count = 37;
    const std::vector<float> re0 = Noise(count, 100.0f, 50), im0 = Noise(count, 100.0f, 51);
    std::vector<float> re = re0, im = im0;
    for (int k : { 3, 17, 36 })
        re[k] = im[k] = 0.0f;
    std::vector<float> m1(count), u1r(count), u1i(count), m2(count), u2r(count), u2i(count);
    const std::vector<float> a = Noise(count, 100.0f, 52), b = Noise(count, 100.0f, 53);
    const std::vector<float> c = Noise(count, 100.0f, 54), d = Noise(count, 100.0f, 55);
    for (int k = 0; k < count; ++k) {
        const bool silent = k % 11 == 5;
        m1[k] = silent ? 0.0f : std::hypot(a[k], b[k]);
        u1r[k] = silent ? 0.0f : a[k] / m1[k];
        u1i[k] = silent ? 0.0f : b[k] / m1[k];
        m2[k] = std::hypot(c[k], d[k]);
        u2r[k] = c[k] / m2[k];
        u2i[k] = d[k] / m2[k];
    }
    // In double: the prediction continues magnitude and phase linearly.
    std::vector<float> reference(count);
    for (int k = 0; k < count; ++k) {
        const double r = std::hypot(re[k], im[k]);
        const double predicted = 2.0 * m1[k] - m2[k];
        double pRe = 0.0, pIm = 0.0;
        if (m1[k] > 0.0f) {
            const double phase = 2.0 * std::atan2(u1i[k], u1r[k]) - std::atan2(u2i[k], u2r[k]);
            pRe = predicted * std::cos(phase);
            pIm = predicted * std::sin(phase);
        }
        const double denominator = r + std::fabs(predicted);
        reference[k] = static_cast<float>(
            denominator > 0.0 ? std::min(1.0, std::hypot(re[k] - pRe, im[k] - pIm) / denominator) : 1.0);
    }
    struct Result {
        std::vector<float> c, m, ur, ui;
    };
    auto run = [&](const CAnalysisKernels& kernels) {
        Result result { std::vector<float>(count), m2, u2r, u2i };
        kernels.pfnUnpredictability(re.data(), im.data(), count, m1.data(), u1r.data(), u1i.data(), result.m.data(),
            result.ur.data(), result.ui.data(), result.c.data());
        return result;
    };
    const Result scalar = run(ScalarKernels());
    ExpectClose(reference, scalar.c, 1e-5, "scalar");
    for (int k = 0; k < count; ++k) {
        // The history's oldest entries now hold this spectrum.
        ASSERT_NEAR(scalar.m[k], std::hypot(re[k], im[k]), 1e-4) << k;
        ASSERT_NEAR(scalar.ur[k] * scalar.m[k], re[k], 1e-3) << k;
        ASSERT_NEAR(scalar.ui[k] * scalar.m[k], im[k], 1e-3) << k;
    }
    for (const CAnalysisKernels* kernels : kPackedSets) {
        const Result packed = run(*kernels);
        ExpectClose(scalar.c, packed.c, kUnitTolerance, "packed");
        ExpectClose(scalar.m, packed.m, kUnitTolerance, "packed magnitudes");
        ExpectClose(scalar.ur, packed.ur, kUnitTolerance, "packed phasors");
        ExpectClose(scalar.ui, packed.ui, kUnitTolerance, "packed phasors");
    }
}

TEST(AnalysisKernels, UnitsChooseTheKernels)
{
    UnitSet none;
    EXPECT_EQ(&KernelsFor(none), &ScalarKernels());
    UnitSet mmx;
    mmx.bMMX = true;
    EXPECT_EQ(&KernelsFor(mmx), &ScalarKernels());
    UnitSet sse;
    sse.bSSE = true;
    EXPECT_EQ(&KernelsFor(sse), &SseKernels());
}

// Mnemonics of the packed instructions in objdump's listing of the given object files: packed
// float arithmetic, shuffles and conversions, packed integer arithmetic, and any 256- or
// 512-bit register. Plain 128-bit moves are left out: the sanitizers' stack poisoning uses them.
std::map<std::string, int> PackedInstructions(const std::string& objects)
{
    static const std::regex packed(
        R"(^v?((add|sub|mul|div|sqrt|max|min|rcp|rsqrt|hadd|hsub|addsub|dp|round)p[sd]|)"
        R"(shufp[sd]|unpck[lh]p[sd]|movhlps|movlhps|cvt\w*p[sd]\w*|cvt\w*dq\w*|)"
        R"(p(add|sub|mul|madd|sad|avg|min|max|shuf|sll|srl|sra)\w*|vfn?m(add|sub)\w*p[sd]))");
    std::map<std::string, int> found;
    std::stringstream list(objects);
    std::string object;
    int total = 0;
    while (std::getline(list, object, ':')) {
        const std::string command = "objdump -d --no-show-raw-insn '" + object + "'";
        FILE* pipe = popen(command.c_str(), "r");
        EXPECT_NE(pipe, nullptr) << command;
        if (pipe == nullptr)
            continue;
        char line[512];
        int instructions = 0;
        while (std::fgets(line, sizeof line, pipe)) {
            std::string text(line);
            const size_t tab = text.find('\t');
            if (tab == std::string::npos)
                continue;
            ++instructions;
            std::string body = text.substr(tab + 1);
            const std::string mnemonic = body.substr(0, body.find_first_of(" \t\n"));
            if (std::regex_search(mnemonic, packed) || body.find("%ymm") != std::string::npos
                || body.find("%zmm") != std::string::npos)
                ++found[mnemonic];
        }
        EXPECT_EQ(pclose(pipe), 0) << command;
        total += instructions;
    }
    EXPECT_GT(total, 100) << objects;
    return found;
}

// The scalar kernels are always optimised, so this holds in every build type; the rest of the
// stage (psycho-acoustic model, block switching) is optimised only in an optimised build, where
// the same check reads it.
TEST(AnalysisKernels, ScalarObjectCodeHoldsNoPackedInstruction)
{
    for (const char* objects : { TERN_SCALAR_OBJECTS, TERN_CORE_OBJECTS })
        for (const auto& [mnemonic, count] : PackedInstructions(objects))
            ADD_FAILURE() << mnemonic << " x" << count << " in " << objects;
    // The same reading finds the packed kernels' instructions.
    const std::map<std::string, int> sse = PackedInstructions(TERN_SSE_OBJECTS);
    EXPECT_GT(sse.count("mulps"), 0u);
    EXPECT_GT(sse.count("addps"), 0u);
}

} // namespace
} // namespace tern::test
