#pragma once
// Throw-away signed programs for the update tests: a key and self-signed certificate made with
// openssl, a tiny executable image, and that image signed with osslsigncode by the maker's key and
// by another key. Made once per test program in a temporary folder.
#include <QByteArray>
#include <QString>

namespace qz::testing {

struct SigningKit {
  bool ready = false;
  QString error;       // why it could not be made
  QString makersCert;  // PEM
  QString otherCert;   // PEM of another signer
  QByteArray image;    // the unsigned image (its 25th byte is 64)
  QByteArray signedByMaker;
  QByteArray signedByOther;
};

const SigningKit& Kit();

// A minimal executable image of the other platform's format, about 512 bytes.
QByteArray TinyExecutableImage();

}  // namespace qz::testing
