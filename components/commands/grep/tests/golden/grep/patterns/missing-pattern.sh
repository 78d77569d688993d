grep
