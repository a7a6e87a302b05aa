#pragma once

// What a header needs to take part in content files without the JSON library: a component declares its
// `static void Describe(TypeDescription<T>&)`, a record its `Describe(RecordDescription<S>&)`, a content enum its
// EnumNames table, a field type its FieldCodec. The builders and codecs themselves are in TypeDescription.h and
// FieldCodec.h, which only sources include (with the JSON library behind them).

#include <nlohmann/json_fwd.hpp>

namespace Engine {

class FieldReader;

template <class T>
class TypeDescription;

template <class S>
class RecordDescription;

/// Names of an enum's values for content files: specialise next to the enum.
///   template <> struct EnumNames<Ease> { static constexpr std::pair<const char*, Ease> values[] = {...}; };
template <class E>
struct EnumNames;

/// How one C++ type reads from JSON. Specialise for new field kinds next to the type (curves, assets, ...): a
/// header declares `static bool Read(const nlohmann::json&, T&, FieldReader&)` and its source defines it.
/// Read returns false after reporting the problem with reader.Error.
template <class T, class Enable = void>
struct FieldCodec;

} // namespace Engine
