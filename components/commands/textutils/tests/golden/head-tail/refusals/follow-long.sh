tail --follow missing
