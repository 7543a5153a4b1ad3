#pragma once
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ravelin::testing {

// The part of JSON Schema that docs/result-format.schema.json uses: type (one or a list),
// const, enum, minimum, maximum, properties, required, additionalProperties (false), items and
// $ref to "#/$defs/NAME". Collects one line per violation, each naming where it is.
class JsonSchemaCheck {
public:
    explicit JsonSchemaCheck(nlohmann::json schema)
        : m_schema(std::move(schema))
    {
    }

    // The result document's schema as documented in docs/.
    static JsonSchemaCheck ResultFormat()
    {
        const char* docs = std::getenv("RAVELIN_DOCS");
        std::ifstream file(std::string(docs ? docs : "docs") + "/result-format.schema.json");
        std::ostringstream text;
        text << file.rdbuf();
        return JsonSchemaCheck(nlohmann::json::parse(text.str(), nullptr, false));
    }

    bool IsLoaded() const { return m_schema.is_object(); }

    std::vector<std::string> Violations(const nlohmann::json& document) const
    {
        std::vector<std::string> violations;
        Check(m_schema, document, "$", violations);
        return violations;
    }

private:
    static bool HasType(const nlohmann::json& value, const std::string& type)
    {
        if (type == "object")
            return value.is_object();
        if (type == "array")
            return value.is_array();
        if (type == "string")
            return value.is_string();
        if (type == "boolean")
            return value.is_boolean();
        if (type == "null")
            return value.is_null();
        if (type == "integer")
            return value.is_number_integer();
        if (type == "number")
            return value.is_number();
        return false;
    }

    void Check(const nlohmann::json& schema, const nlohmann::json& value, const std::string& where,
        std::vector<std::string>& violations) const
    {
        if (schema.contains("$ref")) {
            const std::string ref = schema["$ref"];
            const std::string prefix = "#/$defs/";
            if (ref.rfind(prefix, 0) != 0 || !m_schema["$defs"].contains(ref.substr(prefix.size()))) {
                violations.push_back(where + ": unknown reference " + ref);
                return;
            }
            Check(m_schema["$defs"][ref.substr(prefix.size())], value, where, violations);
            return;
        }
        if (schema.contains("type")) {
            const nlohmann::json types
                = schema["type"].is_array() ? schema["type"] : nlohmann::json::array({ schema["type"] });
            bool matches = false;
            for (const auto& type : types)
                matches = matches || HasType(value, type.get<std::string>());
            if (!matches) {
                violations.push_back(where + ": " + value.dump() + " is not of type " + schema["type"].dump());
                return;
            }
        }
        if (schema.contains("const") && value != schema["const"])
            violations.push_back(where + ": " + value.dump() + " is not " + schema["const"].dump());
        if (schema.contains("enum")) {
            bool listed = false;
            for (const auto& option : schema["enum"])
                listed = listed || option == value;
            if (!listed)
                violations.push_back(where + ": " + value.dump() + " is none of " + schema["enum"].dump());
        }
        if (value.is_number() && schema.contains("minimum") && value.get<double>() < schema["minimum"].get<double>())
            violations.push_back(where + ": " + value.dump() + " is below " + schema["minimum"].dump());
        if (value.is_number() && schema.contains("maximum") && value.get<double>() > schema["maximum"].get<double>())
            violations.push_back(where + ": " + value.dump() + " is above " + schema["maximum"].dump());
        if (value.is_object()) {
            for (const auto& key : schema.value("required", nlohmann::json::array()))
                if (!value.contains(key.get<std::string>()))
                    violations.push_back(where + ": " + key.get<std::string>() + " is missing");
            const nlohmann::json properties = schema.value("properties", nlohmann::json::object());
            for (const auto& [key, member] : value.items()) {
                if (properties.contains(key))
                    Check(properties[key], member, where + "." + key, violations);
                else if (schema.contains("additionalProperties") && schema["additionalProperties"] == false)
                    violations.push_back(where + ": " + key + " is not in the format");
            }
        }
        if (value.is_array() && schema.contains("items")) {
            for (std::size_t i = 0; i < value.size(); ++i)
                Check(schema["items"], value[i], where + "[" + std::to_string(i) + "]", violations);
        }
    }

    nlohmann::json m_schema;
};

} // namespace ravelin::testing
