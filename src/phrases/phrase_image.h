// The phrase image: the loaded phrase table, its texts and its lookup as this
// build of the program made them from one phrase file, kept in the user's
// cache directory so that the next start need not parse that file again.
// The phrase file's parser stays its only reader: an image is written only
// from the table that parser produced.
#pragma once
#include <cstddef>
#include <sys/stat.h>

// The image's path for the phrase file of that (completed) name:
// $XDG_CACHE_HOME/tavrel/phrases-HASH.img (the variable only when it is an
// absolute path), else $HOME/.cache/tavrel/phrases-HASH.img, HASH sixteen hex
// digits of the name's hash, so that each phrase file has an image of its own;
// false when neither variable is set or the path does not fit into size bytes.
bool phrase_image_path(const char* phrase_file_name, char* path, std::size_t size);

// Puts the table, the string pool and the lookup in place from the named phrase
// file's image when it is whole, this build's, made from the phrase file of
// this identity (its device, inode, size, modification and change times) and
// owned by the user alone; true then. Only tried with the pool at its start.
// On false a table it began to put in place is emptied again, the pool at its
// start; when no image was read, nothing is changed.
bool read_phrase_image(const char* phrase_file_name, const struct stat& phrase_file);

// Writes the table, pool and lookup as they stand as the image for the phrase
// file of this identity, through a temporary file renamed over the old image.
// A failure leaves the old image, or none, and is not shown: the image only
// saves time.
void write_phrase_image(const char* phrase_file_name, const struct stat& phrase_file);
