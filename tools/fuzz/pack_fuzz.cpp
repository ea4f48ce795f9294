// libFuzzer target: any bytes as a pack (machine/pack.h), listed, every member read and
// every member opened as a pack inside it. Member paths must stay confined (no "." or ".."
// part, no leading "/", no backslash), sorted and unique; what is read stays within the
// member bound. Anything else aborts, and the sanitizers catch the rest.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "machine/pack.h"

namespace {

void Check(pc::pack::Pack& pack, int depth) {
    const std::vector<pc::pack::Member>& members = pack.members();
    for (size_t i = 0; i < members.size(); ++i) {
        const std::string& p = members[i].path;
        if (p.empty() || p.front() == '/' || p.back() == '/') std::abort();
        if (p.find('\\') != std::string::npos) std::abort();
        if (p == ".." || p.rfind("../", 0) == 0 || p.find("/../") != std::string::npos ||
            p.find("/./") != std::string::npos || p.rfind("./", 0) == 0 ||
            (p.size() >= 3 && p.compare(p.size() - 3, 3, "/..") == 0)) {
            std::abort();
        }
        if (i > 0 && !(members[i - 1].path < p)) std::abort();
    }
    for (const pc::pack::Member& m : members) {
        if (m.directory) continue;
        pc::pack::Contents c = pack.Read(m.path);
        if (c.status == pc::pack::Status::Ok &&
            (!c.bytes || c.bytes->size() > pc::pack::kMemberLimit)) {
            std::abort();
        }
        if (c.status != pc::pack::Status::Ok && c.message.empty()) std::abort();
        if (depth < 2) {
            if (std::shared_ptr<pc::pack::Pack> inner = pack.Inner(m.path))
                Check(*inner, depth + 1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto bytes = std::make_shared<std::vector<uint8_t>>(data, data + size);
    std::shared_ptr<pc::pack::Pack> pack = pc::pack::Pack::FromBytes(bytes, "FUZZ.ZIP");
    Check(*pack, 0);
    return 0;
}
