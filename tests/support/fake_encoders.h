#pragma once
#include <cstdlib>
#include <string>

namespace ravelin::testing {

// The path of a test encoder library (file name with ".so") built by tests/encoder; CTest tells
// the tests where through FAKE_ENCODER_DIR.
inline std::string FakeEncoderPath(const std::string& file)
{
    const char* folder = std::getenv("FAKE_ENCODER_DIR");
    return std::string(folder ? folder : ".") + "/" + file;
}

} // namespace ravelin::testing
