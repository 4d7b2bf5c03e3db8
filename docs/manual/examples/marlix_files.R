# Read Marlix LMK and QMX files in base R, and convert a folder with marlix-cli.

read_lmk <- function(path) {
  lines <- trimws(readLines(path, warn = FALSE, encoding = "latin1"))
  specimens <- list()
  i <- 1
  while (i <= length(lines)) {
    key <- toupper(sub("=.*", "", lines[i]))
    value <- sub("^[^=]*=", "", lines[i])
    if (key %in% c("LM", "LM3")) {
      n <- as.integer(strsplit(trimws(value), "[[:space:]]+")[[1]][1])
      xy <- do.call(rbind, lapply(strsplit(lines[i + seq_len(n)], "[[:space:]]+"), as.numeric))
      specimens[[length(specimens) + 1]] <- list(id = as.character(length(specimens)), xy = xy)
      i <- i + n
    } else if (key == "ID" && length(specimens) > 0) {
      specimens[[length(specimens)]]$id <- trimws(value)  # a one-word ID ends with a blank
    }
    i <- i + 1
  }
  specimens
}

read_qmx <- function(path) {
  lines <- readLines(path, warn = FALSE, encoding = "latin1")
  # Comments and empty lines come before the header; after it, a line may start with a quoted label.
  first <- which(nzchar(trimws(lines)) & !grepl("^[[:space:]]*[\"']", lines))[1]
  lines <- lines[first:length(lines)]
  header <- strsplit(trimws(lines[1]), "[[:space:]]+")[[1]]
  n <- as.integer(sub("[LlBbEe]$", "", header[2]))
  k <- as.integer(sub("[Ll]$", "", header[3]))
  dim_field <- grep("^DIM=", toupper(header[-(1:4)]), value = TRUE)
  dims <- if (length(dim_field) > 0) as.integer(sub("DIM=", "", dim_field[1])) else 2L
  # A field in double quotes may hold blanks; "" inside it is one quotation mark.
  text <- paste(lines[-1], collapse = " ")
  tokens <- regmatches(text, gregexpr('"(?:[^"]|"")*"|[^[:space:]]+', text, perl = TRUE))[[1]]
  quoted <- startsWith(tokens, '"')
  tokens[quoted] <- gsub('""', '"', substr(tokens[quoted], 2, nchar(tokens[quoted]) - 1), fixed = TRUE)
  row_labels <- as.character(seq_len(n))
  if (grepl("[Ll]$", header[2])) { row_labels <- tokens[seq_len(n)]; tokens <- tokens[-seq_len(n)] }
  if (grepl("[Ll]$", header[3])) tokens <- tokens[-seq_len(k)]
  values <- matrix(as.numeric(tokens[seq_len(n * k)]), nrow = n, byrow = TRUE,
                   dimnames = list(row_labels, NULL))
  list(values = values, dims = dims)
}

args <- commandArgs(trailingOnly = TRUE)
dir.create(args[2], showWarnings = FALSE)
for (lmk in sort(list.files(args[1], pattern = "\\.lmk$", full.names = TRUE))) {
  qmx <- file.path(args[2], sub("\\.lmk$", ".qmx", basename(lmk)))
  status <- system2("marlix-cli", c("--quiet", "--dim-header", "convert", "--labels", "id",
                                    shQuote(lmk), shQuote(qmx)), stdout = FALSE, stderr = FALSE)
  if (status != 0) { cat(basename(lmk), ": refused\n", sep = ""); next }
  m <- read_qmx(qmx)
  first <- read_lmk(lmk)[[1]]
  cat(sprintf("%s: %d specimens, %d landmarks in %d-D; first ID '%s' (LMK: '%s'), x1 %s (LMK: %s)\n",
              basename(lmk), nrow(m$values), ncol(m$values) %/% m$dims, m$dims,
              rownames(m$values)[1], first$id, format(m$values[1, 1]), format(first$xy[1, 1], digits = 15)))
}
