yes --help
