/*
 * Computes SHA-256 through an OpenSSL digest context that each object owns behind a void pointer.
 * The constructor allocates and starts the context, update() feeds it, finish() closes it and the
 * destructor frees it. The one-shot functions run that same path on a local object.
 */
#include "hv/base/sha256.hpp"

#include <openssl/evp.h>

#include "hv/base/assert.hpp"

namespace hv {

Sha256::Sha256()
    : m_context(EVP_MD_CTX_new())
{
    HV_ASSERT(m_context != nullptr, "out of memory for a SHA-256 context");
    HV_ASSERT(EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(m_context), EVP_sha256(), nullptr) == 1,
        "SHA-256 initialisation failed");
}

Sha256::Sha256(const Sha256& other)
    : m_context(EVP_MD_CTX_new())
{
    HV_ASSERT(m_context != nullptr, "out of memory for a SHA-256 context");
    HV_ASSERT(EVP_MD_CTX_copy_ex(static_cast<EVP_MD_CTX*>(m_context), static_cast<const EVP_MD_CTX*>(other.m_context)) == 1,
        "SHA-256 copy failed");
}

Sha256& Sha256::operator=(const Sha256& other)
{
    // The context already owned is overwritten in place, so nothing is allocated or freed;
    // assigning to itself leaves the state as it is.
    if (this != &other)
        HV_ASSERT(EVP_MD_CTX_copy_ex(static_cast<EVP_MD_CTX*>(m_context), static_cast<const EVP_MD_CTX*>(other.m_context)) == 1,
            "SHA-256 copy failed");
    return *this;
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(m_context));
}

void Sha256::update(std::span<const std::uint8_t> bytes)
{
    // An empty span may carry a null pointer, and adding no bytes leaves the digest unchanged.
    if (bytes.empty())
        return;
    EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(m_context), bytes.data(), bytes.size());
}

void Sha256::update(std::string_view text)
{
    update(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Sha256Digest Sha256::finish()
{
    Sha256Digest digest {};
    unsigned length = 0;
    // Finalising ends the context: no update() or second finish() may follow unless another object
    // is assigned over this one.
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(m_context), digest.data(), &length);
    HV_ASSERT(length == digest.size(), "SHA-256 digest of unexpected length");
    return digest;
}

Sha256Digest sha256(std::span<const std::uint8_t> bytes)
{
    Sha256 hasher;
    hasher.update(bytes);
    return hasher.finish();
}

Sha256Digest sha256(std::string_view text)
{
    Sha256 hasher;
    hasher.update(text);
    return hasher.finish();
}

std::string to_hex(const Sha256Digest& digest)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(digest.size() * 2);
    for (auto byte : digest) {
        // High half first, so 0xAF gives "af".
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 15]);
    }
    return out;
}

} // namespace hv
