// The checksums of the archive's pieces: every piece the joining uses must be
// listed in the site's checksum file with its SHA-256, and every listed piece
// must be there. And the checksums of the package's files that came in the
// archive.
#include "checksums.h"
#include "ending.h"
#include "globals.h"
#include "sitelists.h"
#include <zorvo/utils.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <initializer_list>
#include <map>
#include <memory>
#include <openssl/evp.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// The whole content of the regular file at path; false when it cannot be
// read.
bool ReadWhole(const std::string& path, std::string& text) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool read_all = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    text.assign(read_all ? static_cast<std::size_t>(st.st_size) : 0, '\0');
    std::size_t got = 0;
    while (read_all && got < text.size()) {
        const ssize_t n = read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        read_all = n > 0;
        got += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    close(fd);
    return read_all;
}

} // namespace

namespace {

// OpenSSL's SHA-256, fetched once: a digest named by EVP_sha256() is looked
// up among the providers anew at each use.
const EVP_MD* Sha256() {
    static EVP_MD* const fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr); // never freed
    return fetched ? fetched : EVP_sha256();
}

} // namespace

std::string Sha256Of(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    bool hashed = ctx && EVP_DigestInit_ex(ctx.get(), Sha256(), nullptr) == 1;
    char buf[65536];
    while (hashed) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            break;
        hashed = n > 0 && EVP_DigestUpdate(ctx.get(), buf, static_cast<std::size_t>(n)) == 1;
    }
    close(fd);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!hashed || EVP_DigestFinal_ex(ctx.get(), md, &len) != 1)
        return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex(2 * static_cast<std::size_t>(len), '0');
    for (unsigned int i = 0; i < len; ++i) {
        hex[2 * i] = kHex[md[i] >> 4];
        hex[2 * i + 1] = kHex[md[i] & 0xf];
    }
    return hex;
}

std::string_view PackageSum(std::string_view path) {
    // Read once for each work area, keyed by the files' names there
    // relative to it (an unreadable or malformed file lists nothing: the
    // installer then hashes every file itself). Kept to the end of the
    // process, as the sums handed out: the keys point into the text.
    struct Sums {
        std::string text;
        std::unordered_map<std::string_view, std::array<char, 64>> byName;
    };
    static auto& read = *new std::map<std::string, Sums, std::less<>>; // by work area
    const char* const work = pZorvoInstallDir;
    if (!work)
        return {};
    auto found = read.find(std::string_view(work));
    if (found == read.end()) {
        found = read.emplace(work, Sums{}).first;
        Sums& sums = found->second;
        if (!ReadWhole(std::string(work) + "/" + SETUP_PACKAGE_SUMS, sums.text))
            sums.text.clear();
        sums.byName.reserve(
            static_cast<std::size_t>(std::count(sums.text.begin(), sums.text.end(), '\n')));
        if (ForEachChecksum(sums.text, [&sums](std::string_view name, std::string_view hex) {
                std::copy(hex.begin(), hex.end(), sums.byName[name].begin());
            }) != 0)
            sums.byName.clear();
    }
    const std::string_view dir = found->first;
    const std::size_t at = dir.size() + 1;
    if (path.size() <= at || !path.starts_with(dir) || path[at - 1] != '/')
        return {};
    const auto& byName = found->second.byName;
    const auto it = byName.find(path.substr(at));
    return it == byName.end() ? std::string_view() : std::string_view(it->second.data(), 64);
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
    std::string text;
    if (!ReadWhole(sumsPath, text))
        SetupFatal("cannot read the checksum file %s", sumsPath.c_str());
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
