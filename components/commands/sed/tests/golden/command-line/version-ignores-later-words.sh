sed --version extra words
