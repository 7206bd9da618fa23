/*
 * Turns the raw bytes of a message into plain Qt values that a test can compare without GMime.
 * Parse() copies what it needs and releases the message before returning. It walks only the top
 * level of a multipart; a single-part message leaves text and attachments empty though ok is true.
 */
#pragma once
// A MIME message read back with GMime: the first recipient, subject, text and attachments.
// GMime (through glib) comes before any Qt header.
#include <gmime/gmime.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qz::testing {

// A message read back: the first recipient, subject, text and attachments.
struct ParsedMail {
  bool ok = false;
  QString toName, toAddress, subject, text;
  int recipients = 0;
  // Filled in step with attachments: index i is the same part in both, with an empty name if it
  // has none.
  QStringList attachmentNames;
  QList<QByteArray> attachments;
};

inline ParsedMail Parse(const QByteArray& bytes) {
  ParsedMail out;
  g_mime_init();
  GMimeStream* stream = g_mime_stream_mem_new_with_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  GMimeMessage* m = g_mime_parser_construct_message(parser, nullptr);
  g_object_unref(parser);
  g_object_unref(stream);
  if (!m) return out;
  InternetAddressList* to = g_mime_message_get_to(m);
  out.recipients = internet_address_list_length(to);
  if (out.recipients > 0) {
    InternetAddress* a = internet_address_list_get_address(to, 0);
    out.toName = QString::fromUtf8(internet_address_get_name(a));
    if (INTERNET_ADDRESS_IS_MAILBOX(a))
      out.toAddress = QString::fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)));
  }
  out.subject = QString::fromUtf8(g_mime_message_get_subject(m));
  GMimeObject* top = g_mime_message_get_mime_part(m);
  if (GMIME_IS_MULTIPART(top)) {
    GMimeMultipart* mp = GMIME_MULTIPART(top);
    for (int i = 0; i < g_mime_multipart_get_count(mp); ++i) {
      GMimeObject* part = g_mime_multipart_get_part(mp, i);
      // A text part is also a GMIME_PART, so it is tested first; a text file sent as an attachment
      // falls to the next branch. A later inline text replaces an earlier one.
      if (GMIME_IS_TEXT_PART(part) && !g_mime_part_is_attachment(GMIME_PART(part))) {
        char* t = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
        out.text = QString::fromUtf8(t);
        g_free(t);
      } else if (GMIME_IS_PART(part)) {
        out.attachmentNames << QString::fromUtf8(g_mime_part_get_filename(GMIME_PART(part)));
        GMimeStream* data = g_mime_stream_mem_new();
        // Writing the content out undoes its transfer encoding, such as base64. The resulting
        // array belongs to the stream, hence the copy before the unref.
        g_mime_data_wrapper_write_to_stream(g_mime_part_get_content(GMIME_PART(part)), data);
        GByteArray* ba = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(data));
        out.attachments << QByteArray(reinterpret_cast<const char*>(ba->data), static_cast<qsizetype>(ba->len));
        g_object_unref(data);
      }
    }
  }
  out.ok = true;
  g_object_unref(m);
  return out;
}

}  // namespace qz::testing
