// model_installer <models folder> <manifest> <hub host> <certificate authorities>
// Installs the manifest's models into the folder as the app does (the catalog comes from
// VARNELO_MODEL_CATALOG), printing "progress <id> <bytes> <checking> <verified>" per event and
// "installed" at the end. A failure prints its message and exits with status 2.
#include "VarneloApp/processing/InstallableModel.hpp"
#include "VarneloApp/processing/ModelHubSettings.hpp"
#include "VarneloApp/processing/ModelInstallation.hpp"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: model_installer <models folder> <manifest> <hub host> <certificate authorities>\n");
        return 64;
    }
    try {
        varnelo::ModelHubSettings hub;
        hub.host = argv[3];
        hub.certificateAuthorities = argv[4];
        const varnelo::ModelInstallation installation(argv[1], varnelo::InstallableModel::load(argv[2], hub.host), hub);
        installation.install(
            [](const varnelo::ModelInstallProgress& event) {
                std::printf("progress %s %lld %d %d\n", event.id.c_str(), static_cast<long long>(event.bytes), event.checking,
                            event.verified);
                std::fflush(stdout);
            },
            {});
        std::printf("installed\n");
        return 0;
    } catch (const std::exception& error) {
        std::printf("%s\n", error.what());
        return 2;
    }
}
