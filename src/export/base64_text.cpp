/*
 * Encodes bytes by pushing them through an OpenSSL BIO chain, a base64 filter in front of a memory
 * sink, and copying the text out of the sink's buffer. A failed step gives an empty string, the
 * same as empty input.
 */
#include "export/base64_text.h"

#include <openssl/bio.h>
#include <openssl/buffer.h>
#include <openssl/evp.h>

#include <memory>

#include "platform/file_io.h"

namespace lumora {

namespace {

struct BioFree {
    void operator()(BIO* bio) const { BIO_free_all(bio); }
};

}  // namespace

std::string Base64OfBuffer(std::string_view bytes) {
    if (bytes.empty()) return {};
    BIO* sink = BIO_new(BIO_s_mem());
    BIO* filter = BIO_new(BIO_f_base64());
    if (!sink || !filter) {
        BIO_free(sink);
        BIO_free(filter);
        return {};
    }
    // From here chain owns both BIOs, and sink and its buffer stay valid only while chain lives.
    std::unique_ptr<BIO, BioFree> chain(BIO_push(filter, sink));
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        const int n = BIO_write(chain.get(), bytes.data() + offset, static_cast<int>(std::min<std::size_t>(bytes.size() - offset, 1 << 20)));
        if (n <= 0) return {};
        offset += static_cast<std::size_t>(n);
    }
    // The flush makes the filter write its last partial group with the padding.
    if (BIO_flush(chain.get()) != 1) return {};
    BUF_MEM* memory = nullptr;
    BIO_get_mem_ptr(sink, &memory);
    if (!memory || memory->length == 0) return {};
    // The filter ends its last line with a LF, which the text does not carry.
    return std::string(memory->data, memory->length - 1);
}

std::string Base64OfFile(const std::filesystem::path& file) {
    const std::optional<std::string> bytes = platform::TryReadFileBytes(file);
    return bytes ? Base64OfBuffer(*bytes) : std::string();
}

}  // namespace lumora
