#pragma once

#include "engine/assets/FieldCodec.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/JsonDocument.h"
#include "engine/base/Log.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Quorvel {

/// Bare JSON arrays to and from vectors, by wrapping them in a one-field record {"data": [...]}.
/// Elements read like content fields (numbers, strings, records with a Describe block) and are written with
/// the JSON library's conversions.
class JsonUtilityArray {
public:
    template <class T>
    struct ObjectJson {
        std::vector<T> data;
        static void Describe(Engine::RecordDescription<ObjectJson>& d) { d.Field("data", &ObjectJson::data); }
    };

    /// The elements of the bare array `str` ("[1,2]"). Text that is not such an array is logged and gives an
    /// empty vector; TryFromJson says which happened.
    template <class T>
    static std::vector<T> FromJson(const std::string& str)
    {
        std::vector<T> out;
        std::string error;
        if (!TryFromJson(str, out, error))
            Engine::Log::Error(error);
        return out;
    }

    template <class T>
    static bool TryFromJson(const std::string& str, std::vector<T>& out, std::string& error)
    {
        std::shared_ptr<const nlohmann::json> document =
            Engine::JsonDocument::Parse("{\"data\":" + str + "}", "JsonUtilityArray", error);
        if (!document)
            return false;
        ObjectJson<T> object;
        Engine::FieldReader reader("JsonUtilityArray");
        if (!Engine::FieldCodec<ObjectJson<T>>::Read(*document, object, reader) || reader.HasError()) {
            error = reader.ErrorMessage();
            return false;
        }
        out = std::move(object.data);
        return true;
    }

    /// The bare array text of `data` ("[1,2]").
    template <class T>
    static std::string ToJson(const std::vector<T>& data)
    {
        nlohmann::json object = nlohmann::json::object();
        object["data"] = data;
        const std::string text = object.dump();
        // Drop the opening {"data": and the closing brace.
        return text.substr(8, text.size() - 9);
    }
};

} // namespace Quorvel
