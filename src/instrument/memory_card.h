// The memory card behind the optics controller: numbered 512-byte blocks read and stored
// with "PRDS"/"PWRS" (and the older "FSDR"/"FSDW"), the compensation tables with
// "CRDS"/"CWRS", and the card's power switch "FSDP". A block never written reads as zeros.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "instrument/bulk_sink.h"
#include "instrument/controller.h"
#include "instrument/plate_kind.h"

namespace lumora::instrument {

using BlockMap = std::map<std::uint32_t, Block>;

class MemoryCard : public Controller {
public:
    MemoryCard(BulkSink* bulk, BlockMap card, BlockMap tables);

    void AdvanceTo(double) override {}
    std::optional<std::string> Handle(const CommandText& cmd, double now) override;

    const BlockMap& Card() const { return card_; }
    const BlockMap& Tables() const { return tables_; }
    void OnCardChanged(std::function<void(const BlockMap&)> cb) { onCard_ = std::move(cb); }
    void OnTablesChanged(std::function<void(const BlockMap&)> cb) { onTables_ = std::move(cb); }

    // The compensation tables of a new instrument: the spectral table of the five dyes and
    // their neighbours (each dye seen only in its own channel), the unequal factors 1.000 at
    // level 2000 and a per-well matrix of 1.000.
    static BlockMap FactoryTables(PlateKind kind);

    // Highest block number the card takes.
    static constexpr std::uint32_t kLastBlock = 0xFFFFF;

private:
    std::string Read(const BlockMap& map, long number);
    std::string Store(BlockMap& map, long number, const std::function<void(const BlockMap&)>& changed);

    BulkSink* bulk_;
    BlockMap card_;
    BlockMap tables_;
    bool powered_ = true;
    std::function<void(const BlockMap&)> onCard_;
    std::function<void(const BlockMap&)> onTables_;
};

}  // namespace lumora::instrument
