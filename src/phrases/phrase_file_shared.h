// What loading and saving the phrase file share: the size of their stream
// buffers and the messages of their failures.
#pragma once

constexpr int STREAM_BUFFER_SIZE = 2048;

// Shows the message, or keeps it for phrase_error while the messages are quiet.
void phrase_message(const char* l1, const char* l2, const char* l3, const char* l4);
// The message of a line that does not parse, with the reason kept for the phrase
// tool. Returns 1.
int formed_incorrectly(const char* line, const char* reason);
