sed --file
