// Where controllers put the data the host fetches from the bulk IN endpoint (blocks,
// pictures; on the 32-position instrument also the answers) and take the block the host
// wrote to the bulk OUT endpoint.
#pragma once

#include <optional>

#include "instrument/byte_block.h"

namespace lumora::instrument {

class BulkSink {
public:
    virtual ~BulkSink() = default;
    // One message of the IN endpoint: the host's next read gets it.
    virtual void Send(Bytes message) = 0;
    // Drops what waits on the IN endpoint (the optics' recovery command "CEV 2").
    virtual void DiscardPending() = 0;
    // The last block the host wrote, taken once; nothing when none was written since.
    virtual std::optional<Bytes> TakeWritten() = 0;
};

}  // namespace lumora::instrument
