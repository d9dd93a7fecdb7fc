// The checksums of the archive's pieces: every piece the joining uses must be
// listed in the site's checksum file with its SHA-256, and every listed piece
// must be there. And the checksums of the package's files that came in the
// archive.
#include "checksums.h"
#include "ending.h"
#include "globals.h"
#include "sitelists.h"
#include <zorvo/utils.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <openssl/evp.h>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

} // namespace

std::string Sha256Of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!in || !ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        return {};
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0)
        if (EVP_DigestUpdate(ctx.get(), buf, static_cast<std::size_t>(in.gcount())) != 1)
            return {};
    if (in.bad())
        return {};
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx.get(), md, &len) != 1)
        return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < len; ++i) {
        hex += kHex[md[i] >> 4];
        hex += kHex[md[i] & 0xf];
    }
    return hex;
}

std::string PackageSum(const std::string& path) {
    // Read once for the work area, keyed by the files' paths there (an
    // unreadable or malformed file lists nothing: the installer then hashes
    // every file itself).
    static std::string readFrom;
    static std::unordered_map<std::string, std::string> sums;
    const char* const work = pZorvoInstallDir;
    if (!work)
        return {};
    const std::string file = std::string(work) + "/" + SETUP_PACKAGE_SUMS;
    if (file != readFrom) {
        readFrom = file;
        sums.clear();
        std::ifstream in(file, std::ios::binary);
        const std::string text(std::istreambuf_iterator<char>(in), {});
        const std::string prefix = std::string(work) + "/";
        if (ForEachChecksum(text, [&](std::string_view name, std::string hex) {
                sums[prefix + std::string(name)] = std::move(hex);
            }) != 0)
            sums.clear();
    }
    const auto it = sums.find(path);
    return it == sums.end() ? std::string() : it->second;
}

void CheckPieces(const std::vector<std::string>& pieces) {
    const char* const work = pZorvoInstallDir;
    const char* sums = nullptr;
    for (const char* name : {SETUP_SUMS, SETUP_SUMS_UPPER})
        if (!sums && FindFile(work, name))
            sums = name;
    if (!sums)
        return; // a site without checksums installs as before
    const std::string sumsPath = std::string(work) + "/" + sums;
    std::ifstream in(sumsPath, std::ios::binary);
    if (!in)
        SetupFatal("cannot read the checksum file %s", sumsPath.c_str());
    const std::string text(std::istreambuf_iterator<char>(in), {});
    ChecksumList list = ParseChecksums(text);
    if (list.badLine != 0)
        SetupFatal("line %d of the checksum file %s is no checksum line", list.badLine, sums);
    std::map<std::string, std::string>& listed = list.sums; // piece -> checksum
    for (const std::string& piece : pieces) {
        const auto it = listed.find(piece);
        if (it == listed.end())
            SetupFatal("the piece %s is not listed in the checksum file %s", piece.c_str(), sums);
        if (Sha256Of(std::string(work) + "/" + piece) != it->second)
            SetupFatal("the piece %s does not match its checksum in %s: it was changed",
                       piece.c_str(), sums);
        listed.erase(it);
    }
    if (!listed.empty())
        SetupFatal("the piece %s listed in the checksum file %s is missing",
                   listed.begin()->first.c_str(), sums);
}
