#pragma once
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/scratch_folder.h"

namespace ravelin::testing {

// Validates documents against a JSON Schema (draft 2020-12) with Debian's python3-jsonschema,
// the validator a reader of the format would use. One line per violation: where it is, as
// "$.conditions[1].settings.cpus", then the validator's message.
class JsonSchemaCheck {
public:
    explicit JsonSchemaCheck(std::string schemaPath)
        : m_strSchemaPath(std::move(schemaPath))
    {
        std::ifstream file(m_strSchemaPath);
        std::ostringstream text;
        text << file.rdbuf();
        m_bLoaded = nlohmann::json::parse(text.str(), nullptr, false).is_object();
    }

    // The result document's schema as documented in docs/.
    static JsonSchemaCheck ResultFormat()
    {
        const char* docs = std::getenv("RAVELIN_DOCS");
        return JsonSchemaCheck(std::string(docs ? docs : "docs") + "/result-format.schema.json");
    }

    bool IsLoaded() const { return m_bLoaded; }

    std::vector<std::string> Violations(const nlohmann::json& document) const
    {
        const ScratchFolder scratch("schema_check_");
        const std::string documentPath = (scratch.Path() / "document.json").string();
        std::ofstream(documentPath) << document.dump();
        const std::string command = "/usr/bin/python3 -c '" + std::string(kScript) + "' " + Quote(m_strSchemaPath) + " "
            + Quote(documentPath) + " 2>&1";
        std::vector<std::string> lines;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return { "the validator could not be started" };
        std::string output;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        const int status = pclose(pipe);
        std::istringstream text(output);
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        if (status != 0)
            lines.push_back("the validator failed (status " + std::to_string(status) + ")");
        return lines;
    }

private:
    static std::string Quote(const std::string& text)
    {
        std::string quoted = "'";
        for (char c : text)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    }

    // The schema is checked against its meta-schema first; a broken schema fails every document.
    static constexpr const char* kScript = R"(
import json, sys, jsonschema
schema = json.load(open(sys.argv[1]))
document = json.load(open(sys.argv[2]))
jsonschema.Draft202012Validator.check_schema(schema)
def where(error):
    return "$" + "".join("[%d]" % p if isinstance(p, int) else "." + p for p in error.absolute_path)
for error in sorted(jsonschema.Draft202012Validator(schema).iter_errors(document), key=where):
    print(where(error) + ": " + error.message)
)";

    std::string m_strSchemaPath;
    bool m_bLoaded = false;
};

} // namespace ravelin::testing
