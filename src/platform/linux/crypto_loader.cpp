// The crypto library is loaded when an update's signature is first checked rather than when the
// program starts: nothing else in the host needs it (hashes at start-up go through GLib), and
// loading it cost start-up time and a few megabytes of pages the browser never shares. These
// definitions stand in for the library's functions the host calls and forward to the library
// once it is loaded; without it, no context or key can be made and every check fails.
#include <openssl/evp.h>

#include "platform/linux/lazy_library.h"

namespace {

void* crypto_library() {
  static void* handle = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
  return handle;
}

}  // namespace

using corvanta::platform::lazy::required;

// Only the calls that make something (or need nothing) check for a missing library: every other
// call takes something one of them made.
#define CORVANTA_CRYPTO(name) CORVANTA_FORWARD(crypto_library, name)

extern "C" {

EVP_MD_CTX* EVP_MD_CTX_new(void) {
  CORVANTA_CRYPTO(EVP_MD_CTX_new);
  return forward ? forward() : nullptr;
}

EVP_PKEY* EVP_PKEY_new_raw_public_key(int type, ENGINE* e, const unsigned char* pub, size_t len) {
  CORVANTA_CRYPTO(EVP_PKEY_new_raw_public_key);
  return forward ? forward(type, e, pub, len) : nullptr;
}

const EVP_MD* EVP_blake2b512(void) {
  CORVANTA_CRYPTO(EVP_blake2b512);
  return forward ? forward() : nullptr;
}

void EVP_MD_CTX_free(EVP_MD_CTX* ctx) {
  CORVANTA_CRYPTO(EVP_MD_CTX_free);
  if (forward) forward(ctx);
}

void EVP_PKEY_free(EVP_PKEY* key) {
  CORVANTA_CRYPTO(EVP_PKEY_free);
  if (forward) forward(key);
}

int EVP_DigestInit_ex(EVP_MD_CTX* ctx, const EVP_MD* type, ENGINE* impl) {
  CORVANTA_CRYPTO(EVP_DigestInit_ex);
  return required(forward)(ctx, type, impl);
}

int EVP_DigestUpdate(EVP_MD_CTX* ctx, const void* data, size_t count) {
  CORVANTA_CRYPTO(EVP_DigestUpdate);
  return required(forward)(ctx, data, count);
}

int EVP_DigestFinal_ex(EVP_MD_CTX* ctx, unsigned char* md, unsigned int* size) {
  CORVANTA_CRYPTO(EVP_DigestFinal_ex);
  return required(forward)(ctx, md, size);
}

int EVP_DigestVerifyInit(EVP_MD_CTX* ctx, EVP_PKEY_CTX** pctx, const EVP_MD* type, ENGINE* e, EVP_PKEY* key) {
  CORVANTA_CRYPTO(EVP_DigestVerifyInit);
  return required(forward)(ctx, pctx, type, e, key);
}

int EVP_DigestVerify(EVP_MD_CTX* ctx, const unsigned char* sig, size_t siglen, const unsigned char* tbs, size_t tbslen) {
  CORVANTA_CRYPTO(EVP_DigestVerify);
  return required(forward)(ctx, sig, siglen, tbs, tbslen);
}

}  // extern "C"
