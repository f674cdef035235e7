/*
 * Checks where the models folder and helper programs are looked for, and which hub settings come
 * from the environment. Each case sets variables through Environment, whose guards last only for
 * one loop pass or block, then calls the static lookups and compares their results. The
 * helper-folder test builds real folders in a temporary directory, so there the answer depends on
 * what exists on disk rather than on variables.
 */
#include "VarneloApp/processing/ModelHubSettings.hpp"
#include "VarneloApp/processing/ModelLocations.hpp"
#include "support/ScopedEnvironmentVariable.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnelo {
namespace {

using Variables = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Sets (or unsets) the variables for the lifetime of the object.
class Environment {
public:
    explicit Environment(const Variables& variables) {
        for (const auto& [name, value] : variables) {
            // Every variable, present or absent, gets a guard in overrides_. An absent one is set
            // to the empty string through its guard and then removed with unsetenv, so the code
            // under test sees it missing rather than empty.
            overrides_.push_back(std::make_unique<test::ScopedEnvironmentVariable>(name, value.value_or("")));
            if (!value) ::unsetenv(name.c_str());
        }
    }

private:
    // One guard per variable, in the given order, held until the Environment is destroyed.
    std::vector<std::unique_ptr<test::ScopedEnvironmentVariable>> overrides_;
};

TEST(ModelLocations, TheModelsFolderLiesInTheUsersDataFolder) {
    struct Case {
        Variables variables;
        std::string expected;
    };
    // An empty XDG_DATA_HOME is expected to behave like an unset one: both fall back to HOME plus
    // .local/share.
    const std::vector<Case> cases{
        {{{"XDG_DATA_HOME", "/data/home"}, {"HOME", "/home/anna"}}, "/data/home/Varnelo/Models"},
        {{{"XDG_DATA_HOME", std::nullopt}, {"HOME", "/home/anna"}}, "/home/anna/.local/share/Varnelo/Models"},
        {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/anna"}}, "/home/anna/.local/share/Varnelo/Models"},
        // A relative data folder would depend on the working folder: it is ignored.
        {{{"XDG_DATA_HOME", "relative/data"}, {"HOME", "/home/anna"}}, "/home/anna/.local/share/Varnelo/Models"},
    };
    for (const Case& item : cases) {
        // Declared inside the loop, so each case's variables are gone before the next case sets
        // its own.
        const Environment environment(item.variables);
        EXPECT_EQ(ModelLocations::modelsDirectory(), item.expected);
    }
}

TEST(ModelLocations, WorkersAreLookedForInTheInstallationsPrivateFolderElseBesideTheProgram) {
    const test::TempDirectory temp;
    // A build folder: the workers lie beside the app.
    std::filesystem::create_directories(temp / "build/bin");
    // No private folder exists here, so the lookup returns the program's own folder.
    EXPECT_EQ(ModelLocations::helperFolderOf(temp / "build/bin"), temp / "build/bin");
    // An installation: the app in bin/, the workers in the private folder next to it, named
    // without "..".
    const std::filesystem::path installed = (temp / "prefix/bin" / ModelLocations::helperFolderFromProgram).lexically_normal();
    std::filesystem::create_directories(temp / "prefix/bin");
    std::filesystem::create_directories(installed);
    EXPECT_EQ(ModelLocations::helperFolderOf(temp / "prefix/bin"), installed);
    // A plain file where the private folder would be is no installation.
    std::filesystem::create_directories(temp / "other/bin");
    const std::filesystem::path blocked = (temp / "other/bin" / ModelLocations::helperFolderFromProgram).lexically_normal();
    std::filesystem::create_directories(blocked.parent_path());
    // A regular file sits at the private folder's path, and the lookup must fall back to the
    // program's folder as if nothing were there.
    std::ofstream(blocked) << "not a folder";
    EXPECT_EQ(ModelLocations::helperFolderOf(temp / "other/bin"), temp / "other/bin");
}

TEST(ModelHubSettings, TheEnvironmentChoosesHostCertificatesAndStallTime) {
    {
        const Environment environment({{ModelHubSettings::hostVariable, std::nullopt},
                                       {ModelHubSettings::certificateAuthoritiesVariable, ""},
                                       {ModelHubSettings::stallSecondsVariable, std::nullopt}});
        const ModelHubSettings settings = ModelHubSettings::fromEnvironment();
        // With the host unset and the certificate variable empty, the defaults apply: the public
        // hub, no extra certificate authorities, a 60-second stall limit and a 24-hour transfer
        // limit.
        EXPECT_EQ(settings.host, "huggingface.co");
        EXPECT_FALSE(settings.certificateAuthorities.has_value());
        EXPECT_EQ(settings.stallTimeout, std::chrono::seconds(60));
        EXPECT_EQ(settings.transferTimeout, std::chrono::hours(24));
    }
    {
        const Environment environment({{ModelHubSettings::hostVariable, "127.0.0.1"},
                                       {ModelHubSettings::certificateAuthoritiesVariable, "/tmp/ca.pem"},
                                       {ModelHubSettings::stallSecondsVariable, "3"}});
        const ModelHubSettings settings = ModelHubSettings::fromEnvironment();
        EXPECT_EQ(settings.host, "127.0.0.1");
        EXPECT_EQ(settings.certificateAuthorities, std::filesystem::path("/tmp/ca.pem"));
        EXPECT_EQ(settings.stallTimeout, std::chrono::seconds(3));
    }
    // Zero, negative, fractional, non-numeric and unit-suffixed values are each rejected and fall
    // back to the 60-second default.
    for (const char* unusable : {"0", "-5", "2.5", "zwei", "3s"}) {
        const Environment environment(Variables{{ModelHubSettings::stallSecondsVariable, unusable}});
        EXPECT_EQ(ModelHubSettings::fromEnvironment().stallTimeout, std::chrono::seconds(60)) << unusable;
    }
}

}  // namespace
}  // namespace varnelo
