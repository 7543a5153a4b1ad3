#include "coding_kernels.h"

#include <cmath>
#include <vector>

namespace tern {

const CodingKernels& SelectCodingKernels(const UnitSet& units)
{
    (void)units;
    return ScalarCodingKernels();
}

const float* Pow43Table()
{
    static const std::vector<float> table = [] {
        std::vector<float> values(kMaxQuantised + 2);
        for (std::size_t v = 0; v < values.size(); ++v)
            values[v] = static_cast<float>(std::pow(static_cast<double>(v), 4.0 / 3.0));
        return values;
    }();
    return table.data();
}

} // namespace tern
