// The service's TLS context: its files checked and loaded, and its settings.
#include "service/tls.h"

#include "frontend/errors.h"
#include "service/access.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <memory>

namespace kdxservice {

namespace {

using kdxfront::UsageError;

// TLS 1.2's forward-secret AEAD suites; TLS 1.3 has only such suites, and keeps OpenSSL's.
constexpr const char* kCiphers =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";
constexpr size_t kMaxFile = 1u << 20;

struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};
struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct ContextFree {
  void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
};

// OpenSSL's reason for the last failure, as its error queue has it.
std::string Reason() {
  unsigned long code = ERR_peek_last_error();
  const char* text = code ? ERR_reason_error_string(code) : nullptr;
  ERR_clear_error();
  return text ? text : "unknown reason";
}

// A key readable by others is refused by the token file's rule.
std::string ReadFile(const std::string& path, const std::string& what, bool ownerOnly, bool contents = true) {
  return ReadServiceFile(path, what, ownerOnly, kMaxFile, contents);
}

std::unique_ptr<BIO, BioFree> Memory(const std::string& bytes) {
  return std::unique_ptr<BIO, BioFree>(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

std::unique_ptr<X509, X509Free> FirstCertificate(BIO* pem, const std::string& path) {
  std::unique_ptr<X509, X509Free> cert(PEM_read_bio_X509_AUX(pem, nullptr, nullptr, nullptr));
  if (!cert) throw UsageError("the certificate file " + path + " holds no PEM certificate (" + Reason() + ")");
  return cert;
}

// A key with a passphrase is refused instead of asked for: the service has no terminal.
int NoPassphrase(char*, int, int, void*) { return -1; }

int SelectAlpn(SSL*, const unsigned char** out, unsigned char* outLength, const unsigned char* offered,
               unsigned int offeredLength, void*) {
  static const unsigned char ours[] = "\x08http/1.1";
  unsigned char* chosen = nullptr;
  if (SSL_select_next_proto(&chosen, outLength, ours, sizeof ours - 1, offered, offeredLength) !=
      OPENSSL_NPN_NEGOTIATED)
    return SSL_TLSEXT_ERR_NOACK;
  *out = chosen;
  return SSL_TLSEXT_ERR_OK;
}

}  // namespace

void CheckTlsFiles(const std::string& certFile, const std::string& keyFile) {
  const std::string chain = ReadFile(certFile, "certificate file", false);
  FirstCertificate(Memory(chain).get(), certFile);
  ReadFile(keyFile, "key file", true, false);
}

TlsContext::TlsContext(const std::string& certFile, const std::string& keyFile) {
  const std::string chain = ReadFile(certFile, "certificate file", false);
  const std::string key = ReadFile(keyFile, "key file", true);
  std::unique_ptr<SSL_CTX, ContextFree> context(SSL_CTX_new(TLS_server_method()));
  SSL_CTX* ctx = context.get();
  if (!ctx) throw kdxfront::Error(kdxfront::ErrorKind::Output, "cannot make a TLS context: " + Reason());
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  SSL_CTX_set_options(ctx, SSL_OP_CIPHER_SERVER_PREFERENCE | SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION);
  SSL_CTX_set_cipher_list(ctx, kCiphers);
  // Partial and moved writes suit a non-blocking socket; idle connections give back their buffers.
  SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER |
                             SSL_MODE_RELEASE_BUFFERS);
  SSL_CTX_set_alpn_select_cb(ctx, SelectAlpn, nullptr);

  auto pem = Memory(chain);
  auto leaf = FirstCertificate(pem.get(), certFile);
  if (SSL_CTX_use_certificate(ctx, leaf.get()) != 1)
    throw UsageError("the certificate in " + certFile + " cannot be used: " + Reason());
  // What follows the server's own certificate is its chain of intermediates.
  while (X509* next = PEM_read_bio_X509(pem.get(), nullptr, nullptr, nullptr)) {
    if (SSL_CTX_add0_chain_cert(ctx, next) != 1) {
      X509_free(next);
      throw UsageError("the certificate chain in " + certFile + " cannot be used: " + Reason());
    }
  }
  ERR_clear_error();  // the end of the file

  std::unique_ptr<EVP_PKEY, KeyFree> pkey(PEM_read_bio_PrivateKey(Memory(key).get(), nullptr, NoPassphrase, nullptr));
  if (!pkey)
    throw UsageError("the key file " + keyFile + " holds no unencrypted PEM private key (" + Reason() + ")");
  if (SSL_CTX_use_PrivateKey(ctx, pkey.get()) != 1 || SSL_CTX_check_private_key(ctx) != 1)
    throw UsageError("the key in " + keyFile + " is not the key of the certificate in " + certFile + " (" +
                     Reason() + ")");
  ctx_ = context.release();
}

TlsContext::~TlsContext() { SSL_CTX_free(ctx_); }

SSL* TlsContext::Connection(int fd) const {
  SSL* ssl = SSL_new(ctx_);
  if (ssl && SSL_set_fd(ssl, fd) != 1) {
    SSL_free(ssl);
    return nullptr;
  }
  return ssl;
}

}  // namespace kdxservice
