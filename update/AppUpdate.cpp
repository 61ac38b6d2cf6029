#include "update/AppUpdate.h"

#include <filesystem>

#include "platform/Files.h"
#include "update/Unzip.h"
#include "update/UpdateCheck.h"

namespace korvanel {

AppUpdateResult PrepareApplicationSetup(const AppUpdateRequest& request, HttpTransfer& http,
                                        const HttpTransfer::Progress& progress) {
    AppUpdateResult r;
    const std::string archiveName = AppArchiveName(request.offeredVersion);
    const std::string address = AppArchiveAddress(request.baseAddress, archiveName);
    if (!IsTrustedSource(address)) {
        r.failure = "the update address " + address + " is not a trusted source";
        return r;
    }
    std::error_code ec;
    std::filesystem::create_directories(request.tempFolder, ec);
    const std::string archive = request.tempFolder + archiveName;
    RemoveFile(archive);
    if (http.Download(address, archive, progress) != kTransferDone || !IsRegularFile(archive)) {
        r.failure = "the update could not be downloaded: " + http.LastError();
        return r;
    }
    if (!IsTrustedSource(http.LastEffectiveUrl())) {
        RemoveFile(archive);
        r.failure = "the update was redirected to " + http.LastEffectiveUrl() + ", not a trusted source";
        return r;
    }
    const std::string setup = request.tempFolder + AppSetupName(request.offeredVersion);
    // An old package of the same name must not pass for this archive's.
    RemoveFile(setup);
    UnzipReport unpacked;
    if (Unzip(archive, request.tempFolder, &unpacked))
        RemoveFile(archive);
    if (unpacked.limitReached) {
        RemoveFile(setup);
        r.failure = "the update archive expands beyond its limit";
        return r;
    }
    if (!IsRegularFile(setup)) {
        r.failure = "the update archive holds no " + AppSetupName(request.offeredVersion);
        return r;
    }
    r.setupPath = setup;
    return r;
}

} // namespace korvanel
