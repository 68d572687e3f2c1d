// TLS for the service: the certificate chain and its key, loaded once, that each connection's
// handshake uses.
#pragma once

#include <openssl/ssl.h>

#include <string>

namespace kdxservice {

// What can be checked of --tls-cert and --tls-key without reading the key: both can be read, the
// certificate file holds a certificate, and others may neither read nor write the key. Throws
// UsageError naming the file.
void CheckTlsFiles(const std::string& certFile, const std::string& keyFile);

// A server's context: TLS 1.2 at least, the server's order of ciphers, no renegotiation and no
// compression, ALPN http/1.1.
class TlsContext {
 public:
  // Throws UsageError when a file cannot be read, holds no PEM certificate or no unencrypted
  // key, or the key is not the certificate's.
  TlsContext(const std::string& certFile, const std::string& keyFile);
  ~TlsContext();
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;

  // A connection over `fd`, not yet shaken hands; nullptr when none can be made.
  SSL* Connection(int fd) const;

 private:
  SSL_CTX* ctx_ = nullptr;
};

}  // namespace kdxservice
