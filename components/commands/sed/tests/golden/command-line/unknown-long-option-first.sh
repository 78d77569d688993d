sed --bogus --version
