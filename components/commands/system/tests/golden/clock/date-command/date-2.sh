date +
