/*
 * Turns an offered application version into a setup package on disk. The version text is parsed
 * and gives the archive name and address, and that address must pass IsTrustedSource before
 * anything is fetched. The archive is downloaded into the request's temporary folder, the final
 * URL is checked again, and the archive is unpacked in the same folder. The result carries either
 * setupPath or a problem with its failure text, and every early return leaves setupPath empty.
 */
#include "update/AppUpdate.h"

#include "platform/Files.h"
#include "platform/SafeFiles.h"
#include "update/Unzip.h"
#include "update/UpdateCheck.h"
#include "update/Version.h"

namespace korvanel {

AppUpdateResult PrepareApplicationSetup(const AppUpdateRequest& request, HttpTransfer& http,
                                        const HttpTransfer::Progress& progress) {
    AppUpdateResult r;
    // The version goes into file names: only a version text is taken.
    const std::optional<std::string> version = ParseVersionText(request.offeredVersion, kMaxAppVersionText);
    if (!version) {
        r.problem = UpdateProblem::NotOffered;
        r.failure = "the offered version is not a version number";
        return r;
    }
    const std::string archiveName = AppArchiveName(*version);
    const std::string address = AppArchiveAddress(request.baseAddress, archiveName);
    if (!IsTrustedSource(address)) {
        r.problem = UpdateProblem::Untrusted;
        r.failure = "the update address " + address + " is not a trusted source";
        return r;
    }
    if (std::string problem = EnsureOwnFolder(request.tempFolder); !problem.empty()) {
        r.problem = UpdateProblem::TempFolder;
        r.failure = "the temporary folder cannot be used: " + problem;
        return r;
    }
    const std::string archive = request.tempFolder + archiveName;
    // Cleared first so that a file left from an earlier run cannot pass the IsRegularFile test
    // when the download writes nothing.
    RemoveFile(archive);
    if (http.Download(address, archive, progress) != kTransferDone || !IsRegularFile(archive)) {
        r.problem = UpdateProblem::Download;
        r.failure = "the update could not be downloaded: " + http.LastError();
        return r;
    }
    // Redirects can move the download elsewhere, so the URL actually fetched is checked as well,
    // and the file is removed when that URL fails.
    if (!IsTrustedSource(http.LastEffectiveUrl())) {
        RemoveFile(archive);
        r.problem = UpdateProblem::Untrusted;
        r.failure = "the update was redirected to " + http.LastEffectiveUrl() + ", not a trusted source";
        return r;
    }
    const std::string setup = request.tempFolder + AppSetupName(*version);
    // An old package of the same name must not pass for this archive's.
    RemoveFile(setup);
    UnzipReport unpacked;
    if (Unzip(archive, request.tempFolder, &unpacked))
        RemoveFile(archive);
    // Checked whatever Unzip returned: a package written before the limit stopped unpacking is
    // removed, so it is never handed back.
    if (unpacked.limitReached) {
        RemoveFile(setup);
        r.problem = UpdateProblem::Archive;
        r.failure = "the update archive expands beyond its limit";
        return r;
    }
    if (!IsRegularFile(setup)) {
        r.problem = UpdateProblem::NoSetup;
        r.failure = "the update archive holds no " + AppSetupName(*version);
        return r;
    }
    r.setupPath = setup;
    return r;
}

} // namespace korvanel
