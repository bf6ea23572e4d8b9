// Secret Service backend of the credential store (libsecret).
//
// Entries use the schema "com.vorlumex.corvanta.token" with the attributes "service" and "account"
// in the default collection, labelled "<service>/<account>". How the store's failures map onto the
// seven error kinds:
//   - no Secret Service on the bus, a locked collection that cannot be unlocked, a dismissed
//     prompt (G_DBUS_ERROR_*, G_IO_ERROR_*, SECRET_ERROR_IS_LOCKED)  -> NoStorageAccess
//   - any other GError from libsecret                                 -> PlatformFailure
//   - lookup finds nothing / clear removes nothing                   -> NoEntry
//   - a secret whose bytes are not text                               -> BadEncoding
//   - more than one item carries the same attributes (another writer) -> Ambiguous
//   - the Secret Service puts no limit on attribute length and accepts any text, so TooLong and
//     Invalid are never produced here.
#include <libsecret/secret.h>

#include "common/utf8.h"
#include "platform/credential_store.h"

namespace corvanta::platform {

// What detail holds depends on the kind: an underlying message, an attribute name, or the list of
// matching items. TooLong with detail "account" and detail2 "64" reads "Attribute 'account' is
// longer than platform limit of 64 chars".
std::string CredentialError::display() const {
  switch (kind) {
    case Kind::PlatformFailure: return "Platform secure storage failure: " + detail;
    case Kind::NoStorageAccess: return "Couldn't access platform secure storage: " + detail;
    case Kind::NoEntry: return "No matching entry found in secure storage";
    case Kind::BadEncoding: return "Data is not UTF-8 encoded";
    case Kind::TooLong: return "Attribute '" + detail + "' is longer than platform limit of " + detail2 + " chars";
    case Kind::Invalid: return "Attribute " + detail + " is invalid: " + detail2;
    case Kind::Ambiguous: return "Entry is matched by " + std::to_string(count) + " credentials: " + detail;
  }
  return detail;
}

namespace {

// The schema name and both attribute names are part of how stored items are found: with
// SECRET_SCHEMA_NONE the name is matched too, so changing any of them leaves existing entries
// unreachable. The null name ends the attribute list.
const SecretSchema* token_schema() {
  static const SecretSchema schema = {"com.vorlumex.corvanta.token",
                                      SECRET_SCHEMA_NONE,
                                      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SecretSchemaAttributeType(0)}},
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

// Takes ownership of e, which must not be null, and frees it after copying the message. The domain
// alone decides for D-Bus and I/O errors; a libsecret error counts as lack of access only when its
// code is IS_LOCKED.
CredentialError from_gerror(GError* e) {
  CredentialError out;
  bool access = e->domain == G_DBUS_ERROR || e->domain == G_IO_ERROR ||
                (e->domain == SECRET_ERROR && e->code == SECRET_ERROR_IS_LOCKED);
  out.kind = access ? CredentialError::Kind::NoStorageAccess : CredentialError::Kind::PlatformFailure;
  out.detail = e->message ? e->message : "unknown error";
  g_error_free(e);
  return out;
}

// The caller owns the table and must unref it. Keys are literals and so have no destroy function,
// while the values are copies that g_free releases. The key names have to match those in
// token_schema().
GHashTable* attributes(const std::string& service, const std::string& account) {
  GHashTable* a = g_hash_table_new_full(g_str_hash, g_str_equal, nullptr, g_free);
  g_hash_table_insert(a, (gpointer) "service", g_strdup(service.c_str()));
  g_hash_table_insert(a, (gpointer) "account", g_strdup(account.c_str()));
  return a;
}

// Keeps no state of its own: each operation builds a fresh attribute table and makes a blocking
// libsecret call, so the calling thread waits, possibly on an unlock prompt.
class SecretServiceStore : public CredentialStore {
 public:
  std::optional<CredentialError> set(const std::string& service, const std::string& account,
                                     const std::string& secret) override {
    GError* e = nullptr;
    GHashTable* attrs = attributes(service, account);
    // The explicit length means the secret need not end at a zero byte.
    SecretValue* value = secret_value_new(secret.data(), gssize(secret.size()), "text/plain");
    std::string label = service + "/" + account;
    // Storing under attributes that already exist replaces that item, so set() serves for updates
    // as well.
    gboolean ok = secret_password_storev_binary_sync(token_schema(), attrs, SECRET_COLLECTION_DEFAULT, label.c_str(), value,
                                                     nullptr, &e);
    // Both are released before the result is looked at, so the failure return has nothing left to
    // free.
    secret_value_unref(value);
    g_hash_table_unref(attrs);
    if (!ok) return e ? from_gerror(e) : CredentialError{CredentialError::Kind::PlatformFailure, "store refused", "", 0};
    return std::nullopt;
  }

  CredentialRead get(const std::string& service, const std::string& account) override {
    GError* e = nullptr;
    GHashTable* attrs = attributes(service, account);
    // SECRET_SEARCH_ALL is what lets duplicates show up; without it at most one item would come
    // back and Ambiguous could not be reported. UNLOCK covers items in a locked collection, and
    // LOAD_SECRETS fetches the values along with the items.
    GList* items = secret_password_searchv_sync(
        token_schema(), attrs, SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS),
        nullptr, &e);
    g_hash_table_unref(attrs);
    if (e) return from_gerror(e);
    guint n = g_list_length(items);
    // Stands as the answer when the search succeeded but the list is empty (n is 0).
    CredentialRead out = CredentialError{CredentialError::Kind::NoEntry, "", "", 0};
    if (n > 1) {
      // With several matches no secret is read, since nothing tells which is right. Two items give
      // count 2 and a detail such as "[SecretItem { path: /a }, SecretItem { path: /b }]".
      CredentialError amb{CredentialError::Kind::Ambiguous, "[", "", n};
      for (GList* l = items; l; l = l->next) {
        const char* path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(l->data));
        if (l != items) amb.detail += ", ";
        amb.detail += std::string("SecretItem { path: ") + (path ? path : "?") + " }";
      }
      amb.detail += "]";
      out = amb;
    } else if (n == 1) {
      // Borrowed from the list, so it is valid only until the list is freed below.
      SecretRetrievable* item = SECRET_RETRIEVABLE(items->data);
      SecretValue* value = secret_retrievable_retrieve_secret_sync(item, nullptr, &e);
      if (e) {
        out = from_gerror(e);
      } else if (!value) {
        out = CredentialError{CredentialError::Kind::PlatformFailure, "item has no secret", "", 0};
      } else {
        gsize len = 0;
        const gchar* bytes = secret_value_get(value, &len);
        std::string text(bytes ? bytes : "", len);
        // Bytes that fail the UTF-8 check are dropped; the caller gets only the error kind.
        if (utf8::valid(text)) out = std::move(text);
        else out = CredentialError{CredentialError::Kind::BadEncoding, "", "", 0};
        secret_value_unref(value);
      }
    }
    // Drops the list and the reference held on each item; every branch above comes through here.
    g_list_free_full(items, g_object_unref);
    return out;
  }

  std::optional<CredentialError> remove(const std::string& service, const std::string& account) override {
    GError* e = nullptr;
    GHashTable* attrs = attributes(service, account);
    gboolean removed = secret_password_clearv_sync(token_schema(), attrs, nullptr, &e);
    g_hash_table_unref(attrs);
    // FALSE can mean either an error or nothing to remove, so the error has to be checked first
    // for NoEntry to be right.
    if (e) return from_gerror(e);
    if (!removed) return CredentialError{CredentialError::Kind::NoEntry, "", "", 0};
    return std::nullopt;
  }
};

}  // namespace

// Built on the first call and kept until the process exits; callers borrow the reference.
CredentialStore& system_credential_store() {
  static SecretServiceStore store;
  return store;
}

}  // namespace corvanta::platform
