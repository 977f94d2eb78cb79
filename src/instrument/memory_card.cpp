/*
 * Answers the card's text commands by moving 512-byte blocks between two maps and the bulk pipe.
 * Handle picks the map, card or compensation tables, and passes it to Read or Store, so both
 * follow the same rules. For a store, the host's data must already be waiting in the bulk sink
 * when the command arrives; for a read, the block is sent there and the text reply holds just the
 * status. A change callback can veto a store by throwing.
 */
#include "instrument/memory_card.h"

#include <array>
#include <exception>
#include <optional>

namespace lumora::instrument {

MemoryCard::MemoryCard(BulkSink* bulk, BlockMap card, BlockMap tables)
    : bulk_(bulk), card_(std::move(card)), tables_(std::move(tables)) {}

// A block that is not in the map is sent as zeros without being added to it.
std::string MemoryCard::Read(const BlockMap& map, long number) {
    if (!powered_ || number < 0 || number > static_cast<long>(kLastBlock)) return "-1";
    const auto it = map.find(static_cast<std::uint32_t>(number));
    const Block b = it != map.end() ? it->second : Block{};
    bulk_->Send(Bytes(b.begin(), b.end()));
    return "0";
}

// Replies "0" when stored, "-1" for a card without power or a number out of range, "-2" for
// missing or wrongly sized data and "-3" when the callback failed.
std::string MemoryCard::Store(BlockMap& map, long number, const std::function<void(const BlockMap&)>& changed) {
    if (!powered_ || number < 0 || number > static_cast<long>(kLastBlock)) return "-1";
    const auto data = bulk_->TakeWritten();
    if (!data || data->size() != kBlockSize) return "-2";
    Block b{};
    std::copy(data->begin(), data->end(), b.begin());
    const auto key = static_cast<std::uint32_t>(number);
    const auto it = map.find(key);
    // Remembers whether the block existed at all, so a failed store can either put back the old
    // content or remove the new entry.
    const std::optional<Block> old = it != map.end() ? std::optional<Block>(it->second) : std::nullopt;
    map[key] = b;
    if (changed) {
        try {
            // Called with the new block already in place, so the callback sees the map as it is to
            // be kept.
            changed(map);
        } catch (const std::exception&) {
            // What could not be kept is not stored: the host sees the store refused.
            if (old) {
                map[key] = *old;
            } else {
                map.erase(key);
            }
            return "-3";
        }
    }
    return "0";
}

std::optional<std::string> MemoryCard::Handle(const CommandText& cmd, double) {
    const std::string& w = cmd.word;
    // A missing number becomes -1, which Read and Store refuse. For "FSDP" it differs from 0 and
    // so switches the power on.
    const long n = cmd.Int(0).value_or(-1);
    if (w == "FSDP") {
        powered_ = n != 0;
        return "Ok";
    }
    if (w == "PRDS" || w == "FSDR") return Read(card_, n);
    if (w == "PWRS" || w == "FSDW") return Store(card_, n, onCard_);
    if (w == "CRDS") return Read(tables_, n);
    if (w == "CWRS") return Store(tables_, n, onTables_);
    return std::nullopt;
}

// Block 0 holds the spectral table, block 60 the unequal factors, and blocks 10, 20 to 50 the
// per-well matrix of channels 0 to 4. The 384-well kind adds 11, 21 to 51 for its second half.
BlockMap MemoryCard::FactoryTables(PlateKind kind) {
    BlockMap tables;
    struct Dye {
        const char* name;
        int channel;
    };
    static constexpr std::array<Dye, 7> dyes{{{"Fam", 0}, {"Hex", 1}, {"R6G", 1}, {"Rox", 2}, {"R610", 2}, {"Cy5", 3}, {"Cy5.5", 4}}};
    Block spectral{}, unequal{};
    PutS16(&spectral[30], static_cast<int>(dyes.size()));
    PutS16(&unequal[30], static_cast<int>(dyes.size()));
    for (std::size_t i = 0; i < dyes.size(); ++i) {
        std::uint8_t* s = &spectral[32 + 30 * i];
        PutText(s, 12, dyes[i].name);
        PutS16(s + 12, dyes[i].channel);
        // Factors are stored in thousandths, so 1000 is 1.000 in the dye's own channel.
        for (int k = 0; k < 5; ++k) PutS16(s + 14 + 2 * k, k == dyes[i].channel ? 1000 : 0);
        std::uint8_t* u = &unequal[32 + 18 * i];
        PutText(u, 12, dyes[i].name);
        PutS16(u + 12, dyes[i].channel);
        PutS16(u + 14, 1000);
        PutS16(u + 16, 2000);
    }
    tables[0] = spectral;
    tables[60] = unequal;
    const int tubes = GeometryOf(kind).Tubes();
    const int halves = kind == PlateKind::Wells384 ? 2 : 1;
    for (int c = 0; c < 5; ++c) {
        for (int h = 0; h < halves; ++h) {
            Block m{};
            for (int j = 0; j < 192; ++j) {
                // Each block covers 192 wells, so the second half starts at well 192. Places
                // beyond the plate's tubes stay zero.
                if (h * 192 + j < tubes) PutS16(&m[static_cast<std::size_t>(42 + 2 * j)], 1000);
            }
            tables[static_cast<std::uint32_t>(10 * c + 10 + h)] = m;
        }
    }
    return tables;
}

}  // namespace lumora::instrument
