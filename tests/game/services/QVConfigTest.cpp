/*
 * Checks how a configuration is read from JSON, changed by key=value overrides and taken up by a
 * framework manager. Tests that need a particular file create a ConfigFolder, which swaps the
 * resource root for a temporary directory, so the folder must exist before Load or BuildFramework
 * runs and must outlive that call. Errors come back as text and are compared by substring, which
 * leaves the rest of the wording free. Startup overrides are static state that would carry over
 * into later tests, so the test that sets them also clears them.
 */
#include "game/services/FrameworkFixture.h"

#include "engine/assets/Resources.h"
#include "engine/platform/os/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Quorvel::GameUtils;
using ServicesTesting::BuildFramework;
using ServicesTesting::ServicesTest;

namespace {

using QVConfigTest = ServicesTest;

/// Points the resource folder at a temporary one with the given configuration file, and back afterwards.
class ConfigFolder {
public:
    // A null pointer leaves the Config folder without a file, which is a different case from text
    // that does not parse.
    explicit ConfigFolder(const std::string* text)
    {
        // mkdtemp replaces the six trailing X characters inside the buffer it is given, so the
        // pattern must be a writable string, and it holds the real directory name after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "services-config-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            _path = pattern;
        std::filesystem::create_directories(_path + "/Config");
        if (text)
            Engine::FileSystem::WriteFileAtomic(_path + "/Config/QVConfig.json", *text);
        // The old root is read before it is replaced, because the destructor needs it to put the
        // lookup back.
        _previous = Engine::Resources::Root();
        Engine::Resources::SetRoot(_path);
    }
    ~ConfigFolder()
    {
        Engine::Resources::SetRoot(_previous);
        // The error_code overload reports a failed delete through ec instead of throwing; an
        // exception leaving a destructor would end the test program.
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }

private:
    std::string _path;
    std::string _previous;
};

TEST_F(QVConfigTest, TheShippedFileLoadsWithTheDocumentedValues)
{
    std::string error;
    // Load takes the resource name without its extension, while its messages name the file with
    // .json added.
    std::shared_ptr<QVConfig> config = QVConfig::Load("Config/QVConfig", error);
    ASSERT_TRUE(config) << error;
    const QVConfig defaults;
    EXPECT_EQ(config->AndroidInterstitial, "house-interstitial");
    EXPECT_EQ(config->AndroidRewarded, "house-rewarded");
    EXPECT_EQ(config->AndroidBanner, "house-banner");
    EXPECT_EQ(config->SDK_KEY.size(), 86u);
    EXPECT_EQ(config->SDK_KEY, defaults.SDK_KEY);
    EXPECT_TRUE(config->URL_PROD.empty()); // nothing is sent anywhere unless configured
    EXPECT_TRUE(config->DATA_PRIVACY_URL.starts_with("https://"));
    EXPECT_TRUE(config->SoundEffect && config->SoundMusic && config->Vibration);
    EXPECT_STREQ(QVConfig::VERSION, "1.13.0");
    // The defaults have to pass their own checks, since a manager without a usable file runs on
    // them.
    EXPECT_TRUE(defaults.Validate(error)) << error;
}

TEST_F(QVConfigTest, BadFilesAreRefusedNamingTheFileAndTheKey)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // The cases go from an unknown key and wrong types through values that break a rule to text
    // that is not an object or not valid JSON. A fractional 1.5 is refused for an integer key, not
    // rounded. The trailing comma in the last case is a syntax error, for which just the file name
    // is compared.
    const Case cases[] = {
        {R"({"SoundEfect": true})", "Config/QVConfig.json: unknown key \"SoundEfect\""},
        {R"({"SoundEffect": 1})", "Config/QVConfig.json: at /SoundEffect: expected a bool"},
        {R"({"ABVersion": 1.5})", "at /ABVersion: expected a 32-bit integer"},
        {R"({"ABSamples": "bonuses"})", "at /ABSamples: expected a list of string"},
        {R"({"ABPercent": 1.5})", "Config/QVConfig.json: ABPercent must lie between 0 and 1"},
        {R"({"SDK_KEY": "short"})", "SDK_KEY must be 86 letters"},
        {R"({"URL_PROD": "https://stats.example/api"})", "URL_PROD must be an http or https address ending in"},
        {R"([1, 2])", "expected an object of configuration keys"},
        {R"({"SoundEffect": true,})", "Config/QVConfig.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        // Lives for one pass of the loop, so the previous root is back before the next case sets
        // up its own folder.
        ConfigFolder folder(&text);
        std::string error;
        EXPECT_EQ(QVConfig::Load("Config/QVConfig", error), nullptr);
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST_F(QVConfigTest, OverridesSetOneValueOrExplainWhyNot)
{
    QVConfig config;
    std::string error;
    EXPECT_TRUE(config.ApplyOverride("SoundEffect=false", &error)) << error;
    EXPECT_FALSE(config.SoundEffect);
    EXPECT_TRUE(config.ApplyOverride("InterstitialInterval=12.5", &error)) << error;
    EXPECT_FLOAT_EQ(config.InterstitialInterval, 12.5f);
    // A list may be written with commas, where the blank after a comma is dropped, or as a JSON
    // array. The second form replaces the value: the two entries set here become one below.
    EXPECT_TRUE(config.ApplyOverride("ABSamples=bonuses, custom_maps_order", &error)) << error;
    EXPECT_EQ(config.ABSamples, (std::vector<std::string>{"bonuses", "custom_maps_order"}));
    EXPECT_TRUE(config.ApplyOverride(R"(ABSamples=["prevision"])", &error)) << error;
    EXPECT_EQ(config.ABSamples, std::vector<std::string>{"prevision"});
    EXPECT_TRUE(config.ApplyOverride("URL_PROD=http://127.0.0.1:8080/v", &error)) << error;
    EXPECT_EQ(config.URL_PROD, "http://127.0.0.1:8080/v");
    EXPECT_TRUE(config.ApplyOverride("AndroidBanner=", &error)) << error; // switches banners off
    EXPECT_EQ(config.AndroidBanner, "");
    EXPECT_TRUE(config.ApplyOverride("gameVersion=2.0=beta", &error)) << error; // only the first '=' splits
    EXPECT_EQ(config.gameVersion, "2.0=beta");

    struct Bad {
        const char* assignment;
        const char* expected;
    };
    // 99999999999 is a whole number but exceeds the 32-bit maximum of 2147483647, so it gets the
    // same message as 1.5. ABPercent=2 parses as a number and fails on its range instead. The last
    // entry has no '=' at all.
    const Bad bad[] = {
        {"Nope=1", "unknown key \"Nope\""},
        {"SoundMusic=yes", "SoundMusic: expected true or false"},
        {"ABVersion=1.5", "ABVersion: expected a 32-bit integer"},
        {"ABVersion=99999999999", "ABVersion: expected a 32-bit integer"},
        {"InterstitialInterval=soon", "InterstitialInterval: expected a number"},
        {"InterstitialInterval=-1", "InterstitialInterval must be"},
        {"ABPercent=2", "ABPercent must lie between 0 and 1"},
        {"HouseAdFillRate=1.5", "HouseAdFillRate must lie between 0 and 1"},
        {"HouseAdLoadSeconds=-2", "HouseAdLoadSeconds must be a number of seconds"},
        {"DATA_PRIVACY_URL=file:///etc/passwd", "DATA_PRIVACY_URL must be an http or https address"},
        {"Vibration", "expected key=value"},
    };
    const QVConfig before = config;
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.assignment);
        // Cleared so that the message of the previous case cannot satisfy the checks below.
        error.clear();
        EXPECT_FALSE(config.ApplyOverride(b.assignment, &error));
        EXPECT_NE(error.find(std::string("configuration override \"") + b.assignment + "\""), std::string::npos)
            << error;
        EXPECT_NE(error.find(b.expected), std::string::npos) << error;
    }
    // Nothing of a refused override is kept.
    EXPECT_EQ(config.ABVersion, before.ABVersion);
    // The refused 2 was a readable number, so this shows that the old value also survives a
    // refusal made on the range.
    EXPECT_FLOAT_EQ(config.ABPercent, before.ABPercent);
    EXPECT_EQ(config.DATA_PRIVACY_URL, before.DATA_PRIVACY_URL);
    EXPECT_TRUE(config.Vibration);

    // Without an error string the problem goes to the log.
    EXPECT_FALSE(config.ApplyOverride("Nope=1"));
    EXPECT_TRUE(log.Contains("configuration override \"Nope=1\": unknown key"));
}

TEST_F(QVConfigTest, StartupOverridesReachEveryLoadedConfiguration)
{
    std::string error;
    // The first entry is valid by itself, yet the unknown key in the second makes the whole list
    // fail.
    EXPECT_FALSE(QVConfig::SetStartupOverrides({"Vibration=false", "Nope=2"}, error));
    EXPECT_NE(error.find("Nope=2"), std::string::npos);
    EXPECT_TRUE(QVConfig::StartupOverrides().empty()); // all or nothing

    ASSERT_TRUE(QVConfig::SetStartupOverrides({"Vibration=false", "ABVersion=4"}, error)) << error;
    {
        // ABVersion stands in both places and ends as 4, SoundMusic comes from the file alone, and
        // Vibration from the overrides alone.
        std::string text = R"({"ABVersion": 2, "SoundMusic": false})";
        ConfigFolder folder(&text);
        std::shared_ptr<QVConfig> config = QVConfig::Load("Config/QVConfig", error);
        ASSERT_TRUE(config) << error;
        EXPECT_FALSE(config->Vibration);
        EXPECT_EQ(config->ABVersion, 4); // the command line wins over the file
        EXPECT_FALSE(config->SoundMusic);
    }
    // An empty list removes the overrides again; left in place, they would change what Load
    // returns in later tests.
    ASSERT_TRUE(QVConfig::SetStartupOverrides({}, error));
}

TEST_F(QVConfigTest, AManagerWithoutAUsableFileRunsOnTheBuiltInConfiguration)
{
    ConfigFolder folder(nullptr);
    // No configuration is handed over, so the manager has to look for one itself and finds an
    // empty Config folder.
    QVManager* manager = BuildFramework(nullptr);
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->qvConfig);
    EXPECT_EQ(manager->qvConfig->AndroidInterstitial, "house-interstitial");
    EXPECT_TRUE(log.Contains("the framework runs with its built-in configuration"));
}

TEST_F(QVConfigTest, WarningsCarryTheConfigurationPrefix)
{
    QVConfig::LogWarning("[Ads] not init");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "[GameUtils][CONFIG][Ads] not init");
    EXPECT_EQ(log.Lines()[0].level, Engine::LogLevel::Warning);
}

} // namespace
