#pragma once

#include "game/core/QVBehaviour.h"

#include <string>

namespace Quorvel {

/// Key-value access to the preference store under "prefix + key + version" names, so save data of
/// different owners and versions never collide. The game's and the framework's stores derive from it.
/// Booleans are stored as the integers 1 and 0 and read back as true only for exactly 1.
class ADataManager : public QVBehaviour {
    QV_COMPONENT(ADataManager, QVBehaviour)
public:
    /// The stored name of `key`: prefix, key, then the version in decimal.
    std::string GetKey(const std::string& key) const;

    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);

    int GetInt(const std::string& key, int defaultValue) const;
    void SetInt(const std::string& key, int value);
    float GetFloat(const std::string& key, float defaultValue) const;
    void SetFloat(const std::string& key, float value);
    /// `value` is the default.
    std::string GetString(const std::string& key, const std::string& value) const;
    void SetString(const std::string& key, const std::string& value);
    bool GetBool(const std::string& key, bool defaultValue) const;
    void SetBool(const std::string& key, bool value);

    /// Erases the whole preference store (every owner's keys) when `forceDeletion` is true; otherwise nothing.
    void DeleteAll(bool forceDeletion);
    /// Writes the store to disk now.
    void ForceSave();

    const std::string& Prefix() const { return _prefix; }
    int Version() const { return _version; }

protected:
    ADataManager(std::string p, int v) : _prefix(std::move(p)), _version(v) {}

private:
    std::string _prefix;
    int _version = 1;
};

} // namespace Quorvel
