"""Prints a received message's fields for the mail tests and writes its attachments beside it.

Usage: read_message.py MESSAGE.eml OUT_DIR
Prints "Subject: ...", "From: ...", "To: ...", "Body: ..." (line ends as \\n) and one
"Attachment: NAME" per attachment, whose decoded bytes go to OUT_DIR/NAME.
"""
import email
import email.policy
import sys

with open(sys.argv[1], "rb") as f:
    message = email.message_from_binary_file(f, policy=email.policy.default)
print("Subject:", message["Subject"])
print("From:", message["From"])
print("To:", message["To"])
body = message.get_body(preferencelist=("plain",))
print("Body:", body.get_content().replace("\r\n", "\n").replace("\n", "\\n"))
for part in message.iter_attachments():
    name = part.get_filename()
    with open(f"{sys.argv[2]}/{name}", "wb") as out:
        out.write(part.get_payload(decode=True))
    print("Attachment:", name)
